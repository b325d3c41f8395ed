# The clipboard algorithms, the prefill and the two commands against a fake platform.
quorvel_add_test(app_commands_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp
                 LIBS quorvel_app)
# The resolve button's handler against a fake share service, with the boxes faked.
quorvel_add_test(resolve_button_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolve_button_test.cpp
                 LIBS quorvel_app quorvel_platform_internet quorvel_platform_codepage
                      quorvel_platform_script)
