# Silence between chained pieces of the multimedia device, found in the
# samples of SDL's disk audio driver: bench/audio_gaps.sh runs it.
add_executable(tsukimi3_audio_gaps ${CMAKE_CURRENT_LIST_DIR}/AudioGapBench.cpp)
target_link_libraries(tsukimi3_audio_gaps PRIVATE platform Qt6::Core tsukimi3_warnings)
