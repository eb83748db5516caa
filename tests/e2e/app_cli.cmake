add_test(NAME e2e.app_cli COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/app_cli.sh $<TARGET_FILE:vexel-bubbles>)
