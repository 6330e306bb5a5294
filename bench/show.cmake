# The running show, measured from outside by bench/show_cpu.sh: the program
# as built, and the show window with a tick hook that records its ticks or
# repaints the whole window at every tick.
add_executable(show_window_bench ${CMAKE_CURRENT_LIST_DIR}/ShowWindowBench.cpp)
target_link_libraries(show_window_bench PRIVATE show_window platform tsukimi3_resources Qt6::Widgets
    tsukimi3_warnings)
