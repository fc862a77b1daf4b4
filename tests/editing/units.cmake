# Units: the logic headless, the windows offscreen.
kavlor_gtest(test_editing_units units/test_units.cpp)
target_link_libraries(test_editing_units PRIVATE kavlor_editing_units)
add_executable(test_editing_units_ui ${CMAKE_CURRENT_SOURCE_DIR}/../ui/main_ui.cpp units/test_units_windows.cpp)
target_include_directories(test_editing_units_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../ui)
target_link_libraries(test_editing_units_ui PRIVATE kavlor_editing_units_ui kavlor_testsupport Qt6::Test GTest::gtest)
gtest_discover_tests(test_editing_units_ui DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
