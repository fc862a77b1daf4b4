# Staff order and staff transfer.
kavlor_gtest(test_editing_order
  ${CMAKE_CURRENT_SOURCE_DIR}/order/test_staff_order.cpp)
target_link_libraries(test_editing_order PRIVATE kavlor_editing_order)

add_executable(test_editing_order_ui
  ${CMAKE_CURRENT_SOURCE_DIR}/order/test_order_windows.cpp
  ${CMAKE_SOURCE_DIR}/tests/ui/main_ui.cpp)
target_include_directories(test_editing_order_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
target_link_libraries(test_editing_order_ui PRIVATE kavlor_editing_order_ui kavlor_testsupport Qt6::Test GTest::gtest)
gtest_discover_tests(test_editing_order_ui DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
