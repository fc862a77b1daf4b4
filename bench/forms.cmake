# The individual report, the unit detail list and the review sheet of a generated unit of 2,000
# persons printed to PDF: the fill against its bare queries and the painting against plain
# QPainter calls; with --sample it writes a small unit's pages as PDF and the three print windows
# as PNG.
if(TARGET kavlor_printwindows)
  add_executable(bench_forms ${CMAKE_CURRENT_LIST_DIR}/bench_forms.cpp)
  target_link_libraries(bench_forms PRIVATE kavlor_benchgen kavlor_events kavlor_printwindows)
  target_compile_definitions(bench_forms PRIVATE KAVLOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
