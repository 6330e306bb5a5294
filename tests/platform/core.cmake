tsukimi3_test(show_host_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShowHostTest.cpp LIBS platform)
tsukimi3_test(wave_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveFileTest.cpp LIBS platform)
