# The staff-sheet import of a large organ sheet against bare inserts of the rows it writes.
if(TARGET kavlor_exchange)
  add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/bench_import.cpp)
  target_link_libraries(bench_import PRIVATE kavlor_benchgen kavlor_exchange PkgConfig::SQLCIPHER)
  target_compile_definitions(bench_import PRIVATE
    KAVLOR_XLS_FIXTURE_SCRIPT="${CMAKE_SOURCE_DIR}/tests/fixtures/make_xls.py")
endif()
