# Backup, restore and the merge of a reported file against a plain copy and bare inserts.
if(TARGET kavlor_exchange)
  add_executable(bench_backup ${CMAKE_CURRENT_LIST_DIR}/bench_backup.cpp)
  target_link_libraries(bench_backup PRIVATE kavlor_benchgen kavlor_exchange)
endif()
