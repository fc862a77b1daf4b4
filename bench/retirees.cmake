# The retirees window's list of a unit of 2,000 retirees, the reminder's due list of a unit of
# 2,000 in a province of 10,000, and a new pay sheet opened and saved, each against its bare
# queries.
if(TARGET kavlor_retirees_ui)
  add_executable(bench_retirees ${CMAKE_CURRENT_LIST_DIR}/bench_retirees.cpp)
  target_link_libraries(bench_retirees PRIVATE kavlor_benchgen kavlor_retirees_ui)
endif()
