# The allowance-standard editors.
kavlor_gtest(test_editing_allowances
  ${CMAKE_CURRENT_SOURCE_DIR}/allowances/test_standards.cpp)
target_link_libraries(test_editing_allowances PRIVATE kavlor_editing_allowances kavlor_standards)

add_executable(test_editing_allowances_ui
  ${CMAKE_CURRENT_SOURCE_DIR}/allowances/test_allowance_windows.cpp
  ${CMAKE_SOURCE_DIR}/tests/ui/main_ui.cpp)
target_include_directories(test_editing_allowances_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
target_link_libraries(test_editing_allowances_ui PRIVATE kavlor_editing_allowances_ui kavlor_testsupport Qt6::Test GTest::gtest)
gtest_discover_tests(test_editing_allowances_ui DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
