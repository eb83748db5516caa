# The panels against the bundled backend, headless and by touch only: the
# menu, settings (the sound switch pressed), redeem with its cards, the
# withdrawal history fetched from the backend, the fruit album and the lucky
# wheel, each screen captured.
add_test(NAME e2e.panels_tour
  COMMAND ${CMAKE_COMMAND}
    -DGAME=$<TARGET_FILE:vexel-bubbles>
    -DINPUT=${CMAKE_CURRENT_LIST_DIR}/data/panels_tour.json
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/panels_tour
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/panels_tour_check.cmake)
set_tests_properties(e2e.panels_tour PROPERTIES TIMEOUT 240)
