# The multimedia device, the audio output under it (WAVE and MIDI playback
# over SDL2_mixer), and the windows' music device on it.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioOutput.h
    ${CMAKE_CURRENT_LIST_DIR}/MciDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MciDevice.h
    ${CMAKE_CURRENT_LIST_DIR}/MciMusicDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MciMusicDevice.h
    ${CMAKE_CURRENT_LIST_DIR}/MidiFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiFile.h
    ${CMAKE_CURRENT_LIST_DIR}/SdlAudioOutput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveFile.h
)
target_link_libraries(platform PUBLIC music)
