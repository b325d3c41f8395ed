# Starts the window program where there is no desktop at all, as from a text console or over ssh:
# no X display, no Wayland display, no platform chosen. It says so in one line on standard error,
# naming quorvel-cli, writes nothing on standard output and ends with exit status 1.
#   cmake -DPROGRAM=<file> -P no_desktop_test.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=WAYLAND_SOCKET --unset=QT_QPA_PLATFORM --unset=XDG_SESSION_TYPE
                        ${PROGRAM}
                INPUT_FILE /dev/null TIMEOUT 30
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "quorvel: there is no desktop to show the window on; quorvel-cli resolves shares in a terminal\n")
if(NOT status STREQUAL "1" OR NOT out STREQUAL "" OR NOT err STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} without a desktop: status ${status}, standard output [${out}], "
                      "error output [${err}]; wanted status 1 and [${expected}] on the error output")
endif()
