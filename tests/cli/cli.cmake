# The command line in-process against the fake share service, through the real platform layers.
quorvel_add_test(cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp
  LIBS quorvel_cli quorvel_resolver quorvel_nlohmann_json quorvel_platform_internet
       quorvel_platform_codepage quorvel_platform_script)
# MD5 against RFC 1321's test suite.
quorvel_add_test(cli_md5_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/md5_test.cpp LIBS quorvel_cli)
# Handing downloads to a real aria2 that the test starts on 127.0.0.1.
quorvel_add_test(cli_aria2_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aria2_test.cpp ${CMAKE_CURRENT_LIST_DIR}/aria2_daemon.cpp
  LIBS quorvel_cli quorvel_resolver quorvel_nlohmann_json quorvel_platform_internet
       quorvel_platform_codepage quorvel_platform_script)
