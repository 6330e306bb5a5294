# The music files' checks under libFuzzer: our MIDI reader (built into the
# target, so it carries the fuzzer's coverage instrumentation) and the WAVE
# check with SDL's decoder behind it.
set(TSUKIMI3_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
add_executable(fuzz_music_midi ${CMAKE_CURRENT_LIST_DIR}/music_midi.cpp ${PROJECT_SOURCE_DIR}/src/platform/MidiFile.cpp)
add_executable(fuzz_music_wave ${CMAKE_CURRENT_LIST_DIR}/music_wave.cpp ${PROJECT_SOURCE_DIR}/src/platform/WaveFile.cpp)
target_link_libraries(fuzz_music_wave PRIVATE PkgConfig::SDL2MIXER)
foreach(target fuzz_music_midi fuzz_music_wave)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${TSUKIMI3_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE ${TSUKIMI3_FUZZ_FLAGS})
    target_link_libraries(${target} PRIVATE tsukimi3_warnings)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endforeach()
