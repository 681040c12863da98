# GoogleTest targets of the page bridge, the permission set and the page scripts. Included from
# tests/native/CMakeLists.txt when HXQD_TESTS is on (needs GTest found and enable_testing()).
add_executable(hxqd_bridge_tests
  ${CMAKE_CURRENT_LIST_DIR}/permissions_permission_set_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/permissions_address_scope_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_wire_codec_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_dispatcher_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_page_scripts_test.cpp)
target_link_libraries(hxqd_bridge_tests PRIVATE hxqd_page_scripts hxqd_bridge GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(hxqd_bridge_tests TEST_PREFIX "bridge." DISCOVERY_TIMEOUT 30)
