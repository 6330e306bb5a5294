# The picture decoders under libFuzzer, one target per format. The picture
# sources are built into each target here, so that the code under test
# carries the fuzzer's coverage instrumentation.
set(TSUKIMI3_PICTURE_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
set(TSUKIMI3_PICTURE_SOURCES
    ${PROJECT_SOURCE_DIR}/src/platform/Picture.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/BmpDecoder.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/BmpRle.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/IconDecoder.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/PictureCache.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/WmfBitmaps.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/WmfDrawing.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/WmfObjects.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/WmfPlayback.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/WmfPlayer.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/WmfRegions.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/picture/WmfText.cpp)
foreach(name bmp icon wmf)
    add_executable(fuzz_picture_${name} ${CMAKE_CURRENT_LIST_DIR}/picture_${name}.cpp ${TSUKIMI3_PICTURE_SOURCES})
    target_include_directories(fuzz_picture_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/platform)
    target_compile_options(fuzz_picture_${name} PRIVATE ${TSUKIMI3_PICTURE_FUZZ_FLAGS})
    target_link_options(fuzz_picture_${name} PRIVATE ${TSUKIMI3_PICTURE_FUZZ_FLAGS})
    target_link_libraries(fuzz_picture_${name} PRIVATE Qt6::Gui tsukimi3_warnings)
    set_target_properties(fuzz_picture_${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endforeach()
