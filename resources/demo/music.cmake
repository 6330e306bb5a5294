# Demo music made by the project, written at build time into build/demo/music.
add_executable(tsukimi3_demo_music ${CMAKE_CURRENT_LIST_DIR}/music/make_demo_music.cpp)
target_link_libraries(tsukimi3_demo_music PRIVATE tsukimi3_warnings)
set_target_properties(tsukimi3_demo_music PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)

set(TSUKIMI3_DEMO_MUSIC_DIR ${CMAKE_BINARY_DIR}/demo/music)
set(TSUKIMI3_DEMO_MUSIC ${TSUKIMI3_DEMO_MUSIC_DIR}/KOJO.MID ${TSUKIMI3_DEMO_MUSIC_DIR}/CHIME.WAV)
add_custom_command(OUTPUT ${TSUKIMI3_DEMO_MUSIC}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TSUKIMI3_DEMO_MUSIC_DIR}
    COMMAND tsukimi3_demo_music ${TSUKIMI3_DEMO_MUSIC_DIR}
    DEPENDS tsukimi3_demo_music
    COMMENT "Writing the demo music into ${TSUKIMI3_DEMO_MUSIC_DIR}"
    VERBATIM)
add_custom_target(demo_music ALL DEPENDS ${TSUKIMI3_DEMO_MUSIC})
