# Not a test: the helper with which scripts/check-packages.sh closes the packaged program's window
# under Wine, as the window's close box would.
if(WIN32)
  add_executable(quorvel_close_window ${CMAKE_CURRENT_LIST_DIR}/close_window.cpp)
endif()
