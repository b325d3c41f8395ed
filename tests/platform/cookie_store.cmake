# The platform's cookie store read back through the web layer, where the test hosts' names lead to
# 127.0.0.1 (a mount namespace of the test's own, over whose /etc/hosts they are written).
quorvel_add_test(cookie_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cookie_store_test.cpp
  LIBS quorvel_web quorvel_platform_internet)
set_tests_properties(cookie_store_test PROPERTIES DISABLED TRUE)
add_test(NAME cookie_store_test_hosts
  COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with_test_hosts.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:cookie_store_test>)
set_tests_properties(cookie_store_test_hosts PROPERTIES TIMEOUT 300)
if(QUORVEL_TEST_FIXTURES)
  set_tests_properties(cookie_store_test_hosts PROPERTIES FIXTURES_REQUIRED "${QUORVEL_TEST_FIXTURES}")
endif()
