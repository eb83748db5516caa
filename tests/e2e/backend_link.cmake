# Whole-process runs of the game against a backend: vexel-server started by
# the test (reaching the board, coins matching, a second start as the same
# player), and a backend that is down, slow or answers garbage at each step
# of the start-up conversation (the game neither crashes nor hangs, and ends
# on the notice with its offer to try again).
add_executable(e2e_backend_link ${CMAKE_CURRENT_LIST_DIR}/backend_link/backend_link_test.cpp)
target_link_libraries(e2e_backend_link PRIVATE vexel_server_lib common GTest::gtest GTest::gtest_main)
target_compile_definitions(e2e_backend_link PRIVATE
  VEXEL_GAME_BIN="$<TARGET_FILE:vexel-bubbles>"
  VEXEL_SERVER_BIN="$<TARGET_FILE:vexel-server>"
  VEXEL_E2E_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
add_dependencies(e2e_backend_link vexel-bubbles vexel-server)
gtest_discover_tests(e2e_backend_link TEST_PREFIX e2e. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
