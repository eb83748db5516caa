# bubbles-sim: runs a board scenario and prints the board's events as JSON lines.
# The runner is a library of its own so the fuzz harness can drive it too.
add_library(bubbles_sim_runner STATIC ${CMAKE_CURRENT_SOURCE_DIR}/bubbles_sim_runner.cpp)
target_include_directories(bubbles_sim_runner PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bubbles_sim_runner PUBLIC board)
add_executable(bubbles-sim ${CMAKE_CURRENT_SOURCE_DIR}/bubbles_sim.cpp)
target_link_libraries(bubbles-sim PRIVATE bubbles_sim_runner)
