# The lane engine: edge cases as tables, and properties over long runs of both lanes.
tsukimi3_test(lanes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanesTest.cpp LIBS show_engine tsukimi3_fakes)
tsukimi3_test(lanes_property_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanesPropertyTest.cpp LIBS show_engine)
