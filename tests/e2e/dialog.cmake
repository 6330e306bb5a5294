# The settings dialog end to end: ＯＫ, キャンセル and the close box on a private Xvfb.
add_test(NAME dialog_saves_e2e COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/dialog_saves.sh $<TARGET_FILE:tsukimi3>
    ${TSUKIMI3_E2E_ARTIFACTS})
set_tests_properties(dialog_saves_e2e PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 180 RUN_SERIAL TRUE)
