# A whole game against vexel-server: balls spent until none is left, prop time
# reached, and the backend's balances equal to the ones the game showed.
add_executable(e2e_economy_flow ${CMAKE_CURRENT_LIST_DIR}/economy_flow/economy_flow_test.cpp)
target_link_libraries(e2e_economy_flow PRIVATE vexel_server_lib common GTest::gtest GTest::gtest_main)
target_compile_definitions(e2e_economy_flow PRIVATE
  VEXEL_GAME_BIN="$<TARGET_FILE:vexel-bubbles>"
  VEXEL_SERVER_BIN="$<TARGET_FILE:vexel-server>"
  VEXEL_CHECKPOINT="${CMAKE_SOURCE_DIR}/assets/config/checkpoint.json")
add_dependencies(e2e_economy_flow vexel-bubbles vexel-server)
gtest_discover_tests(e2e_economy_flow TEST_PREFIX e2e. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
