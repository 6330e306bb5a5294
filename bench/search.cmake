# How long a folder of 100,000 files or 10,000 subfolders takes to appear in the search window.
add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/SearchBench.cpp)
target_link_libraries(search_bench PRIVATE search platform Qt6::Widgets benchmark::benchmark tsukimi3_warnings)
