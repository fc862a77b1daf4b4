# The statistics of the serving staff, their grid, export and deletions on a generated province,
# against the bare statements and libxlsxwriter alone.
if(TARGET kavlor_statistics_ui)
  pkg_check_modules(BENCH_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  add_executable(bench_stats ${CMAKE_CURRENT_LIST_DIR}/bench_stats.cpp)
  target_link_libraries(bench_stats PRIVATE kavlor_benchgen kavlor_statistics_ui PkgConfig::BENCH_XLSXWRITER)
endif()
