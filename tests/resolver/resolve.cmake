# The resolve command against a fake share service, through the real platform layers.
quorvel_add_test(resolve_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolve_test.cpp
  LIBS quorvel_resolver quorvel_platform_internet quorvel_platform_codepage quorvel_platform_script)

# Shares protected by an extraction code: reading the code, and unlocking against the fake service.
quorvel_add_test(extraction_code_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extraction_code_test.cpp
  LIBS quorvel_resolver quorvel_platform_internet quorvel_platform_codepage quorvel_platform_script)
