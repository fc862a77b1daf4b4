# Staff order, staff transfer and the allowance-standard editors: the logic, headless.
add_library(kavlor_editing_order STATIC
  order/ActionError.h
  order/StaffOrder.cpp order/StaffOrder.h
  order/StaffTransfer.cpp order/StaffTransfer.h
  order/StandardKind.cpp order/StandardKind.h
  order/StandardTables.cpp order/StandardTables.h
  order/AllowanceStandards.cpp order/AllowanceStandards.h
  order/StandardSource.cpp order/StandardSource.h
)
target_include_directories(kavlor_editing_order PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/order)
target_link_libraries(kavlor_editing_order PUBLIC kavlor_core Qt6::Core)

# The windows: staff order, transfer, and the standard editor made for either kind.
add_library(kavlor_editing_order_ui STATIC
  order/window/FrmRylist.cpp order/window/FrmRylist.h
  order/window/FrmRydd.cpp order/window/FrmRydd.h
  order/window/StandardGrid.cpp order/window/StandardGrid.h
  order/window/FrmJt.cpp order/window/FrmJt.h
)
target_include_directories(kavlor_editing_order_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/order/window)
target_link_libraries(kavlor_editing_order_ui PUBLIC kavlor_editing_order kavlor_ui Qt6::Widgets)
