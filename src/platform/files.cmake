# Whole-file reading and safe writing (plain POSIX, no Qt).
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FileStore.cpp ${CMAKE_CURRENT_LIST_DIR}/FileStore.h)
