# Offline play, headless: the board with the ball view counting down, and
# prop time running (the bar, dollar bubbles, a bomb in the shooter) for a
# player who starts two points short of it. Each is written twice to show the
# same seed and input give the same bytes.
add_test(NAME e2e.economy_screens
  COMMAND ${CMAKE_COMMAND}
    -DGAME=$<TARGET_FILE:vexel-bubbles>
    -DINPUT=${CMAKE_CURRENT_LIST_DIR}/data/play_41_shots.json
    -DPREFS=${CMAKE_CURRENT_LIST_DIR}/data/prop_time_near_preferences.json
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/economy_screens
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/economy_screens_check.cmake)
set_tests_properties(e2e.economy_screens PROPERTIES TIMEOUT 240)
