# The game's start (game_entry.cpp) as loose objects on the game library's
# link line, so its registration survives static linking into vexel-bubbles.
add_library(vexel_game_entry OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/game_entry.cpp)
target_link_libraries(vexel_game_entry PRIVATE engine common)
target_include_directories(vexel_game_entry PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vexel_game INTERFACE $<TARGET_OBJECTS:vexel_game_entry>)
add_dependencies(vexel_game vexel_game_entry)
