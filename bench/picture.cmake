# Picture loading speed: a large BMP decoded against reading its bytes, and a cached reload.
add_executable(picture_bench ${CMAKE_CURRENT_LIST_DIR}/PictureBench.cpp)
target_include_directories(picture_bench PRIVATE ${PROJECT_SOURCE_DIR}/src/platform)
target_link_libraries(picture_bench PRIVATE platform benchmark::benchmark tsukimi3_warnings)
