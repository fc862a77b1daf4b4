# Renaming and deleting a unit of 2,000 persons against the same statements bare, and the unit
# tree's load against its bare queries.
if(TARGET kavlor_editing_units)
  add_executable(bench_units ${CMAKE_CURRENT_LIST_DIR}/bench_units.cpp)
  target_link_libraries(bench_units PRIVATE kavlor_benchgen kavlor_editing_units kavlor_ui)
endif()
