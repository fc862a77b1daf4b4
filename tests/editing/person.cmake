# The person editor: its logic headless, its window offscreen.
kavlor_gtest(test_editing_person
  ${CMAKE_CURRENT_SOURCE_DIR}/person/test_person_details.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/person/test_person_records.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/person/test_person_salary.cpp)
target_link_libraries(test_editing_person PRIVATE kavlor_editing_person)
