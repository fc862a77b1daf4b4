# The staff list window: its two lists, the allowance editing of salary-change records, and the
# placement-reason dialog.
add_library(kavlor_editing_stafflist STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stafflist/AllowanceEditing.cpp ${CMAKE_CURRENT_LIST_DIR}/stafflist/AllowanceEditing.h
  ${CMAKE_CURRENT_LIST_DIR}/stafflist/PlacementCode.cpp ${CMAKE_CURRENT_LIST_DIR}/stafflist/PlacementCode.h
  ${CMAKE_CURRENT_LIST_DIR}/stafflist/StaffListing.cpp ${CMAKE_CURRENT_LIST_DIR}/stafflist/StaffListing.h
)
target_include_directories(kavlor_editing_stafflist PUBLIC ${CMAKE_CURRENT_LIST_DIR}/stafflist)
target_link_libraries(kavlor_editing_stafflist PUBLIC kavlor_core kavlor_standards Qt6::Core)

add_library(kavlor_editing_stafflist_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/stafflist/window/FrmEditRy.cpp ${CMAKE_CURRENT_LIST_DIR}/stafflist/window/FrmEditRy.h
  ${CMAKE_CURRENT_LIST_DIR}/stafflist/window/FrmGtdt.cpp ${CMAKE_CURRENT_LIST_DIR}/stafflist/window/FrmGtdt.h
)
target_include_directories(kavlor_editing_stafflist_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/stafflist/window)
target_link_libraries(kavlor_editing_stafflist_ui PUBLIC kavlor_editing_stafflist kavlor_ui Qt6::Widgets)
