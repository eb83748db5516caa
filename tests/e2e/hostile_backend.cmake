# The game against a scripted hostile backend: one test per row of
# hostile_backend/cases.json (see hostile_backend/README.md), run side by side.
find_package(ZLIB REQUIRED)
add_executable(e2e_hostile_backend ${CMAKE_CURRENT_LIST_DIR}/hostile_backend/hostile_backend_test.cpp)
target_link_libraries(e2e_hostile_backend PRIVATE vexel_server_lib common ZLIB::ZLIB GTest::gtest GTest::gtest_main)
target_compile_definitions(e2e_hostile_backend PRIVATE
  VEXEL_GAME_BIN="$<TARGET_FILE:vexel-bubbles>"
  VEXEL_E2E_DATA="${CMAKE_CURRENT_LIST_DIR}/data"
  VEXEL_HOSTILE_CASES="${CMAKE_CURRENT_LIST_DIR}/hostile_backend/cases.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/hostile_backend/cases.json)
add_dependencies(e2e_hostile_backend vexel-bubbles)
gtest_discover_tests(e2e_hostile_backend TEST_PREFIX e2e.hostile. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
# A changed table rebuilds the test, so its cases are listed afresh.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/hostile_backend/hostile_backend_test.cpp PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/hostile_backend/cases.json)
