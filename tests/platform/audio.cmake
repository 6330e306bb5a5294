# The multimedia device: the MIDI file check, the device itself under the
# dummy audio driver, and the device with no audio output at all.
tsukimi3_test(mci_midi_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciMidiFileTest.cpp LIBS platform)
tsukimi3_test(mci_device_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciDeviceTest.cpp LIBS platform)
tsukimi3_test(mci_no_audio_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciNoAudioTest.cpp LIBS platform)
set_property(TEST mci_no_audio_test PROPERTY ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:tsukimi3-no-such-driver")
