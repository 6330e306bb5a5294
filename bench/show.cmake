# The running show, measured from outside by bench/show_cpu.sh: the program
# as built, and two benchmark builds of it, one that records its ticks and
# one that repaints the whole window at every change.
foreach(variant TICKS FULL_REPAINT)
    string(TOLOWER ${variant} name)
    add_executable(tsukimi3_bench_${name} ${PROJECT_SOURCE_DIR}/src/startup/main.cpp
        ${PROJECT_SOURCE_DIR}/src/show/SCRSV1.cpp ${PROJECT_SOURCE_DIR}/src/show/SCRSV1.h)
    target_compile_definitions(tsukimi3_bench_${name} PRIVATE TSUKIMI3_BENCH_${variant})
    target_include_directories(tsukimi3_bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tsukimi3_bench_${name} PRIVATE startup_dispatch show_engine dialog platform
        tsukimi3_resources Qt6::Widgets tsukimi3_warnings)
endforeach()
