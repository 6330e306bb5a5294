# The show's music player: piece order, device types and failures, on a scripted device.
tsukimi3_test(music_player_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MusicPlayerTest.cpp LIBS show_engine)
