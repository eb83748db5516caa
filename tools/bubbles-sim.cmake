# bubbles-sim: runs a board scenario and prints the board's events as JSON lines.
add_executable(bubbles-sim ${CMAKE_CURRENT_SOURCE_DIR}/bubbles_sim.cpp)
target_link_libraries(bubbles-sim PRIVATE board)
