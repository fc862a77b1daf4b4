# The person editor on a generated province: opening it on a person with a long salary history
# against the bare queries of its five loads, and 计算工资 until listed against the engine alone.
if(TARGET kavlor_editing_person_ui)
  add_executable(bench_person ${CMAKE_CURRENT_LIST_DIR}/bench_person.cpp)
  target_link_libraries(bench_person PRIVATE kavlor_benchgen kavlor_editing_person_ui)
endif()
