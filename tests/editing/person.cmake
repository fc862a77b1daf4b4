# The person editor: its logic headless, its window offscreen.
kavlor_gtest(test_editing_person
  ${CMAKE_CURRENT_SOURCE_DIR}/person/test_person_details.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/person/test_person_records.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/person/test_person_salary.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/person/test_row_total.cpp)
# The row total is checked against the staff list's allowance editing too.
target_link_libraries(test_editing_person PRIVATE kavlor_editing_person kavlor_editing_stafflist)

add_executable(test_editing_person_ui ${CMAKE_CURRENT_SOURCE_DIR}/person/test_frmryedit.cpp
  ${CMAKE_SOURCE_DIR}/tests/ui/main_ui.cpp)
target_include_directories(test_editing_person_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
target_link_libraries(test_editing_person_ui PRIVATE kavlor_editing_person_ui kavlor_testsupport Qt6::Test GTest::gtest)
gtest_discover_tests(test_editing_person_ui DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
