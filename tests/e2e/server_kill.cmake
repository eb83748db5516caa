# vexel-server killed with SIGKILL under load loses no confirmed report.
add_test(NAME e2e.server_kill
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/server_kill.sh $<TARGET_FILE:vexel-server>
          ${CMAKE_SOURCE_DIR}/bench/server_load_config.json)
set_tests_properties(e2e.server_kill PROPERTIES TIMEOUT 120)
