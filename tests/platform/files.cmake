# Whole-file reading and safe writing.
tsukimi3_test(file_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileStoreTest.cpp LIBS platform)
