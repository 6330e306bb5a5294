# The multimedia device: the MIDI file check; the device under the dummy audio
# driver, over the shared music files, with no audio output at all, and under
# the disk driver, which records what would be heard.
tsukimi3_test(mci_midi_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciMidiFileTest.cpp LIBS platform)
tsukimi3_test(mci_device_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciDeviceTest.cpp LIBS platform)
tsukimi3_test(mci_sweep_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciSweepTest.cpp LIBS platform)
tsukimi3_test(mci_no_audio_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciNoAudioTest.cpp LIBS platform)
set_property(TEST mci_no_audio_test PROPERTY ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:tsukimi3-no-such-driver")
tsukimi3_test(mci_disk_audio_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciDiskAudioTest.cpp LIBS platform)
target_compile_definitions(mci_disk_audio_test PRIVATE TSUKIMI3_DEMO_MUSIC_DIR="${CMAKE_BINARY_DIR}/demo/music")
add_dependencies(mci_disk_audio_test demo_music)
set_property(TEST mci_disk_audio_test PROPERTY ENVIRONMENT_MODIFICATION
    "SDL_AUDIODRIVER=set:disk" "SDL_DISKAUDIOFILE=set:${CMAKE_CURRENT_BINARY_DIR}/mci_disk_audio.raw")
