# Ticks per second of both lanes.
add_executable(lanes_bench ${CMAKE_CURRENT_LIST_DIR}/LanesBench.cpp)
target_link_libraries(lanes_bench PRIVATE show_engine benchmark::benchmark tsukimi3_warnings)
