# The built program as a user runs it: exit statuses, its two streams, and what it links.
string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
add_test(NAME cli_program_test
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quorvel-cli> -DEMULATOR=${emulator}
                 -DOBJDUMP=${CMAKE_OBJDUMP} -DWINDOWS=${WIN32}
                 -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_program.cmake)
set_tests_properties(cli_program_test PROPERTIES TIMEOUT 300)
if(QUORVEL_TEST_FIXTURES)
  set_tests_properties(cli_program_test PROPERTIES FIXTURES_REQUIRED "${QUORVEL_TEST_FIXTURES}")
endif()
