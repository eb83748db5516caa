add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE engine benchmark::benchmark)
target_compile_definitions(engine_bench PRIVATE VEXEL_GENERATED_ASSETS_DIR="${VEXEL_GENERATED_ASSETS_DIR}")
add_dependencies(engine_bench game_art)
