# Not a Google Benchmark: the slow-client load generator of bench/server_slow_load.sh.
add_executable(slow_clients ${CMAKE_CURRENT_SOURCE_DIR}/slow_clients.cpp)
