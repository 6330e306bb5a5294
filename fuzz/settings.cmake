# The settings readers under libFuzzer. The settings sources are built into
# each target here, so that the code under test carries the fuzzer's
# coverage instrumentation.
set(TSUKIMI3_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
foreach(name dialog show roundtrip)
    add_executable(fuzz_settings_${name}
        ${CMAKE_CURRENT_LIST_DIR}/settings_${name}.cpp
        ${PROJECT_SOURCE_DIR}/src/settings/SettingsFile.cpp
        ${PROJECT_SOURCE_DIR}/src/settings/Text.cpp)
    target_include_directories(fuzz_settings_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(fuzz_settings_${name} PRIVATE ${TSUKIMI3_FUZZ_FLAGS})
    target_link_options(fuzz_settings_${name} PRIVATE ${TSUKIMI3_FUZZ_FLAGS})
    target_link_libraries(fuzz_settings_${name} PRIVATE tsukimi3_warnings)
    set_target_properties(fuzz_settings_${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endforeach()
