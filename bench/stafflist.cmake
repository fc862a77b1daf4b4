# The staff list window's listing of a big unit and a bulk allowance change over a long salary
# history, each against the bare statements behind it.
if(TARGET kavlor_editing_stafflist_ui)
  add_executable(bench_stafflist ${CMAKE_CURRENT_LIST_DIR}/bench_stafflist.cpp)
  target_link_libraries(bench_stafflist PRIVATE kavlor_benchgen kavlor_editing_stafflist_ui)
endif()
