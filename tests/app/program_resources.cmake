# The version and the manifest of the built quorvel.exe (and the version of quorvel-cli.exe),
# read back as Windows reads them.
if(WIN32 AND TARGET quorvel AND TARGET quorvel-cli)
  quorvel_add_test(app_program_resources_tests
                   SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_resources_test.cpp
                   LIBS version WINDOWS_ONLY)
  add_dependencies(app_program_resources_tests quorvel quorvel-cli)
  # Wine's drive Z: is the host's root folder.
  target_compile_definitions(app_program_resources_tests PRIVATE
                             "QUORVEL_PROGRAM=\"Z:$<TARGET_FILE:quorvel>\""
                             "QUORVEL_CLI_PROGRAM=\"Z:$<TARGET_FILE:quorvel-cli>\""
                             QUORVEL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                             QUORVEL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
                             QUORVEL_VERSION_PATCH=${PROJECT_VERSION_PATCH}
                             "QUORVEL_VERSION=\"${PROJECT_VERSION}\"")
endif()
