# Units: the logic headless, the windows offscreen.
kavlor_gtest(test_editing_units units/test_units.cpp)
target_link_libraries(test_editing_units PRIVATE kavlor_editing_units)
