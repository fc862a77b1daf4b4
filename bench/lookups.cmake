# The cost of each standard look-up against one bare indexed query.
add_executable(bench_lookups ${CMAKE_CURRENT_LIST_DIR}/bench_lookups.cpp)
target_link_libraries(bench_lookups PRIVATE kavlor_benchgen kavlor_standards)
