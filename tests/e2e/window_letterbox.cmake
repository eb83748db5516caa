# The game in real windows under a virtual X server: the board keeps its
# shape at three window sizes with both renderers, bars beside it, and a
# window opened without a size fits a laptop's 768-pixel-high screen.
find_package(PNG REQUIRED)
add_executable(e2e_window_letterbox ${CMAKE_CURRENT_LIST_DIR}/window_letterbox/window_letterbox_test.cpp)
target_link_libraries(e2e_window_letterbox PRIVATE common PNG::PNG GTest::gtest GTest::gtest_main)
target_include_directories(e2e_window_letterbox PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(e2e_window_letterbox PRIVATE
  VEXEL_GAME_BIN="$<TARGET_FILE:vexel-bubbles>"
  VEXEL_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/window_letterbox")
add_dependencies(e2e_window_letterbox vexel-bubbles)
gtest_discover_tests(e2e_window_letterbox TEST_PREFIX e2e. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
