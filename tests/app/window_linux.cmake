# The real Qt window, clipboard, message box and shell open, on Qt's offscreen platform: the shared
# window tests and the Linux-only ones over the Linux window driver.
if(NOT WIN32)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  quorvel_add_test(app_window_linux_tests
                   SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/window_linux_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/window_driver_linux.cpp
                   LIBS quorvel_app quorvel_platform_ui quorvel_platform_clipboard
                        quorvel_platform_shell quorvel_platform_internet
                        quorvel_platform_codepage quorvel_platform_script Qt6::Test
                   ENVIRONMENT QT_QPA_PLATFORM=offscreen
                   LINUX_ONLY)
  set_target_properties(app_window_linux_tests PROPERTIES AUTOMOC ON)
endif()
