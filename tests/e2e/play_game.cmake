# Offline play, headless: a scripted game of 41 aimed shots (at least 30 of
# them land), its trace checked line by line, run twice to show that the same
# seed and input give the same trace and the same screenshot bytes.
add_test(NAME e2e.play_scripted_game
  COMMAND ${CMAKE_COMMAND}
    -DGAME=$<TARGET_FILE:vexel-bubbles>
    -DINPUT=${CMAKE_CURRENT_LIST_DIR}/data/play_41_shots.json
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/play_scripted_game
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/play_game_check.cmake)
set_tests_properties(e2e.play_scripted_game PROPERTIES TIMEOUT 240)
