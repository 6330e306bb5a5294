# The system's font names and the installed fonts that stand in for them.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Fonts.cpp ${CMAKE_CURRENT_LIST_DIR}/Fonts.h)
