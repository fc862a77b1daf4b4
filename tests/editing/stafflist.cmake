# The staff list window: its logic headless, its windows offscreen.
kavlor_gtest(test_editing_stafflist ${CMAKE_CURRENT_LIST_DIR}/stafflist/test_stafflist_logic.cpp)
target_link_libraries(test_editing_stafflist PRIVATE kavlor_editing_stafflist)
