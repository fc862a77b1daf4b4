# The engine on a generated unit of 1,000 persons: the whole history computed from scratch, a
# unit run with nothing pending, against the same reads and writes done directly.
add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp)
target_link_libraries(bench_engine PRIVATE kavlor_benchclerk)
