# The cash-out page in headless Chromium (Debian's chromium, driven by the
# npm package playwright-core installed into the build folder).
add_test(NAME server_cashout_browser
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/cashout/run.sh
          $<TARGET_FILE:vexel-server>
          ${CMAKE_CURRENT_SOURCE_DIR}/data/server/cashout_config.json
          ${CMAKE_BINARY_DIR}/e2e-cashout)
# e2e.scripted_game installs the browser driver into the same folder.
set_tests_properties(server_cashout_browser PROPERTIES TIMEOUT 120 RESOURCE_LOCK e2e-cashout-browser)
