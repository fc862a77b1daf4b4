# Staff order and staff transfer: the logic, headless.
add_library(kavlor_editing_order STATIC
  ActionError.h
  order/StaffOrder.cpp order/StaffOrder.h
  order/StaffTransfer.cpp order/StaffTransfer.h
)
target_include_directories(kavlor_editing_order PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/order)
target_link_libraries(kavlor_editing_order PUBLIC kavlor_core Qt6::Core)

# The windows: staff order and transfer.
add_library(kavlor_editing_order_ui STATIC
  order/window/FrmRylist.cpp order/window/FrmRylist.h
  order/window/FrmRydd.cpp order/window/FrmRydd.h
)
target_include_directories(kavlor_editing_order_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/order/window)
target_link_libraries(kavlor_editing_order_ui PUBLIC kavlor_editing_order kavlor_ui Qt6::Widgets)
