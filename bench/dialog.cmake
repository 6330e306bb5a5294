# The settings dialog with 100,000 pictures and 100,000 music files: opening, removing half, ＯＫ.
add_executable(dialog_bench ${CMAKE_CURRENT_LIST_DIR}/DialogBench.cpp)
target_link_libraries(dialog_bench PRIVATE dialog platform Qt6::Widgets benchmark::benchmark tsukimi3_warnings)
