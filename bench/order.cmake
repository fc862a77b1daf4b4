# Transfer and staff order on a generated unit of 2,000 persons, and the allowance-standard
# editor's loads, against the same statements bare.
if(TARGET kavlor_editing_order)
  add_executable(bench_order ${CMAKE_CURRENT_LIST_DIR}/bench_order.cpp)
  target_link_libraries(bench_order PRIVATE kavlor_benchgen kavlor_editing_order kavlor_editing_allowances)
endif()
