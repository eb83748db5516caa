add_executable(board_bench ${CMAKE_CURRENT_SOURCE_DIR}/board_bench.cpp)
target_link_libraries(board_bench PRIVATE board benchmark::benchmark benchmark::benchmark_main)
