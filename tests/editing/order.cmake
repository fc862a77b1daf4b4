# Staff order, staff transfer and the allowance-standard editors.
kavlor_gtest(test_editing_order
  ${CMAKE_CURRENT_SOURCE_DIR}/order/test_staff_order.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/order/test_standards.cpp)
target_link_libraries(test_editing_order PRIVATE kavlor_editing_order kavlor_standards)
