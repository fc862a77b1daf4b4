# The staff list window: its logic headless, its windows offscreen.
kavlor_gtest(test_editing_stafflist ${CMAKE_CURRENT_LIST_DIR}/stafflist/test_stafflist_logic.cpp)
target_link_libraries(test_editing_stafflist PRIVATE kavlor_editing_stafflist)

add_executable(test_editing_stafflist_ui ${CMAKE_CURRENT_LIST_DIR}/stafflist/test_stafflist_windows.cpp
  ${CMAKE_SOURCE_DIR}/tests/ui/main_ui.cpp)
target_include_directories(test_editing_stafflist_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
target_link_libraries(test_editing_stafflist_ui PRIVATE kavlor_editing_stafflist_ui kavlor_testsupport Qt6::Test
  GTest::gtest)
gtest_discover_tests(test_editing_stafflist_ui DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
