# The search window through the settings dialog: open, browse, select, register, save.
add_test(NAME search_register_e2e COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/search_register.sh
    $<TARGET_FILE:tsukimi3> ${TSUKIMI3_E2E_ARTIFACTS})
set_tests_properties(search_register_e2e PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 120 RUN_SERIAL TRUE
    SKIP_RETURN_CODE 77)
