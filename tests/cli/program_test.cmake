# Runs quorvel-cli as a user would, with no network: --version, a usage error and an empty standard
# input; then checks the libraries it loads: no Qt on Linux, and on Windows Windows' own DLLs
# only, none of the window's (GDI, common controls, shell) and not WinInet, which it binds by
# name.
#   cmake -DPROGRAM=<file> -DEMULATOR=<a|b|c or empty> -DOBJDUMP=<objdump> -DWINDOWS=<bool>
#         -P program_test.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(failures "")

# run(<expected status> <expected stdout regex> <expected stderr regex> args...)
function(run status out_regex err_regex)
  execute_process(COMMAND ${emulator} ${PROGRAM} ${ARGN}
                  INPUT_FILE /dev/null
                  RESULT_VARIABLE got_status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  if(NOT got_status STREQUAL status OR NOT out MATCHES "${out_regex}"
     OR NOT err MATCHES "${err_regex}")
    set(failures "${failures}quorvel-cli ${ARGN}: status ${got_status}, standard output [${out}], error output [${err}]\n"
        PARENT_SCOPE)
  endif()
endfunction()

run(0 "^quorvel-cli [0-9]+\\.[0-9]+\\.[0-9]+\n$" "^$" --version)
run(2 "^$" "^quorvel-cli: unknown option '--frob' \\(see --help\\)\n$" --frob)
run(0 "^$" "^$")  # no shares on standard input: nothing to do

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  string(APPEND failures "${OBJDUMP} -p ${PROGRAM} failed\n")
elseif(WINDOWS)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  set(allowed kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll)
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST allowed)
      string(APPEND failures "quorvel-cli.exe imports ${dll}\n")
    endif()
  endforeach()
  if(NOT imports)
    string(APPEND failures "no imports found in ${PROGRAM}\n")
  endif()
else()
  string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
  foreach(library IN LISTS needed)
    if(library MATCHES "Qt|libX|libGL")
      string(APPEND failures "quorvel-cli links ${library}\n")
    endif()
  endforeach()
  if(NOT needed)
    string(APPEND failures "no libraries found in ${PROGRAM}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
