# The loads of the main window's five grids on a generated unit of 2,000 persons, against the
# bare queries behind them; with --screenshot it also draws the grids of a small unit to a PNG.
if(TARGET kavlor_ui)
  add_executable(bench_grids ${CMAKE_CURRENT_LIST_DIR}/bench_grids.cpp)
  target_link_libraries(bench_grids PRIVATE kavlor_benchgen kavlor_ui)
endif()
