# The lane engine, part of show_engine.
target_sources(show_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Lanes.cpp ${CMAKE_CURRENT_LIST_DIR}/Lanes.h)
