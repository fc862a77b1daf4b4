# The allowance (津贴补贴) and remote-area allowance (边远津贴) standards the engine prices from:
# the logic, headless, and the one editor made for either kind.
add_library(kavlor_editing_allowances STATIC
  ActionError.h
  allowances/StandardKind.cpp allowances/StandardKind.h
  allowances/StandardTables.cpp allowances/StandardTables.h
  allowances/AllowanceStandards.cpp allowances/AllowanceStandards.h
  allowances/StandardSource.cpp allowances/StandardSource.h
)
target_include_directories(kavlor_editing_allowances PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                                                            ${CMAKE_CURRENT_SOURCE_DIR}/allowances)
target_link_libraries(kavlor_editing_allowances PUBLIC kavlor_core Qt6::Core)

add_library(kavlor_editing_allowances_ui STATIC
  allowances/window/StandardGrid.cpp allowances/window/StandardGrid.h
  allowances/window/FrmJt.cpp allowances/window/FrmJt.h
)
target_include_directories(kavlor_editing_allowances_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/allowances/window)
target_link_libraries(kavlor_editing_allowances_ui PUBLIC kavlor_editing_allowances kavlor_ui Qt6::Widgets)
