# A winning shot against the bundled backend, headless and by touch: the
# day's free spin of the ordinary wheel, then, in a second run on the same
# player, a winning shot whose wheel is spun after a watched advert, then the
# lucky-free wheel once the day's bubbles are popped. Each prize flies to the
# top bar, is reported once, and the backend ends up holding the balance the
# game showed.
add_test(NAME e2e.wheel_prize
  COMMAND ${CMAKE_COMMAND}
    -DGAME=$<TARGET_FILE:vexel-bubbles>
    -DFREE_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/wheel_prize_free.json
    -DADVERT_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/wheel_prize_advert.json
    -DLUCKY_INPUT=${CMAKE_CURRENT_LIST_DIR}/data/wheel_prize_lucky.json
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/wheel_prize
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/wheel_prize_check.cmake)
set_tests_properties(e2e.wheel_prize PROPERTIES TIMEOUT 240)
