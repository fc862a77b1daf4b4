# Units: adding, renaming and deleting units with their cascades, the order of siblings and the
# clearing of the data-check marks; the windows on top in a library of their own.
add_library(kavlor_editing_units STATIC
  units/UnitMaintenance.cpp units/UnitMaintenance.h
)
target_include_directories(kavlor_editing_units PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/units)
target_link_libraries(kavlor_editing_units PUBLIC kavlor_core Qt6::Core)
add_library(kavlor_editing_units_ui STATIC
  units/window/FrmDwbj.cpp units/window/FrmDwbj.h
  units/window/FrmDwxz.cpp units/window/FrmDwxz.h
  units/window/FrmGlist.cpp units/window/FrmGlist.h
  units/window/FrmTl.cpp units/window/FrmTl.h
)
target_include_directories(kavlor_editing_units_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/units/window)
target_link_libraries(kavlor_editing_units_ui PUBLIC kavlor_editing_units kavlor_ui Qt6::Widgets)
