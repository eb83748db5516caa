# One player's scripted game against the bundled backend, headless and by
# touch: winning shots spin the ordinary wheel (free, then after a watched
# advert) and the lucky-free wheel once the day's bubbles are popped, each
# prize flying to the top bar; then the player redeems a cash card, whose
# cash-out page is opened in headless Chromium and a withdrawal made there;
# then the history lists that withdrawal, and the fruit album, the menu and
# settings are opened. The backend serves its bundled tables with one cheap
# cash card added, so the few dollars a scripted game wins can be cashed out.
add_test(NAME e2e.scripted_game
  COMMAND ${CMAKE_COMMAND}
    -DGAME=$<TARGET_FILE:vexel-bubbles>
    -DFREE_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/wheel_prize_free.json
    -DADVERT_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/wheel_prize_advert.json
    -DLUCKY_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/wheel_prize_lucky.json
    -DREDEEM_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/scripted_game_redeem.json
    -DHISTORY_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/scripted_game_history.json
    -DBUNDLED_CONFIG=${CMAKE_SOURCE_DIR}/server/default_config.json
    -DCHECKPOINT=${CMAKE_SOURCE_DIR}/assets/config/checkpoint.json
    -DBROWSER_TEST=${CMAKE_CURRENT_LIST_DIR}/cashout/run.sh
    -DBROWSER_WORK=${CMAKE_BINARY_DIR}/e2e-cashout
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/scripted_game
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/scripted_game_check.cmake)
# The browser driver is installed into the folder the page test uses too.
set_tests_properties(e2e.scripted_game PROPERTIES TIMEOUT 300 RESOURCE_LOCK e2e-cashout-browser)
