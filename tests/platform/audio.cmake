# The multimedia device: the MIDI file check, the device itself under the
# dummy audio driver, and the device with no audio output at all.
tsukimi3_test(mci_midi_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciMidiFileTest.cpp LIBS platform)
tsukimi3_test(mci_device_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MciDeviceTest.cpp LIBS platform)
