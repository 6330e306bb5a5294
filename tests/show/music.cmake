# The show's music player: piece order, device types and failures, on a scripted device.
tsukimi3_test(music_player_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MusicPlayerTest.cpp LIBS show_engine tsukimi3_fakes)
# The same player on the real multimedia device, through the show's adapter.
tsukimi3_test(music_mci_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MusicMciTest.cpp LIBS show_engine platform)
