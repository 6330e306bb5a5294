# The icon pools, the window icon, the demo's picture writers and the demo pictures.
tsukimi3_test(icons_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/IconsTest.cpp
    LIBS tsukimi3_resources tsukimi3_demo_writer Qt6::Gui)
target_compile_definitions(icons_test PRIVATE TSUKIMI3_DEMO_PICTURES_EXE="$<TARGET_FILE:tsukimi3_demo_pictures>")
add_dependencies(icons_test tsukimi3_demo_pictures)
