# The person editor: its logic (details, education, appraisals, career events, salary rows and
# the compute commands) and its window.
add_library(kavlor_editing_person STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/person/PersonEditor.cpp ${CMAKE_CURRENT_SOURCE_DIR}/person/PersonEditor.h
)
target_include_directories(kavlor_editing_person PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/person)
target_link_libraries(kavlor_editing_person PUBLIC kavlor_core kavlor_events Qt6::Core)


add_library(kavlor_editing_person_ui STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/person/window/FrmRyEdit.cpp ${CMAKE_CURRENT_SOURCE_DIR}/person/window/FrmRyEdit.h
)
target_include_directories(kavlor_editing_person_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/person/window)
target_link_libraries(kavlor_editing_person_ui PUBLIC kavlor_editing_person kavlor_ui Qt6::Widgets)
