add_executable(play_bench ${CMAKE_CURRENT_SOURCE_DIR}/play_bench.cpp)
target_link_libraries(play_bench PRIVATE vexel_app benchmark::benchmark)
target_compile_definitions(play_bench PRIVATE VEXEL_BENCH_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data/play")
