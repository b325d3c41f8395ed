# Runs quorvel-cli as a user would, with no network: --version, a usage error and an empty standard
# input; its messages in Chinese under a Chinese locale (Linux) or UI language (Windows, under
# Wine), in English under others, and its JSON the same bytes in both; then checks the libraries it
# loads: no Qt on Linux, and on Windows Windows' own DLLs
# only, none of the window's (GDI, common controls, shell) and not WinInet, which it binds by
# name.
#   cmake -DPROGRAM=<file> -DEMULATOR=<a|b|c or empty> -DOBJDUMP=<objdump> -DWINDOWS=<bool>
#         -P program_test.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(failures "")

# The locale the program is run in: LANG on Linux, and under Wine the UI language's
# (QUORVEL_WINE_UI_LANGUAGE, read by scripts/wine/wine-env.sh).
set(language C)
get_filename_component(work ${PROGRAM} DIRECTORY)
set(work ${work}/program_test)
file(MAKE_DIRECTORY ${work})

# run(<expected status> <expected stdout regex> <expected stderr regex> args...): the program's
# two streams in UTF-8, and its standard output as it wrote it in `raw_out`. Windows writes
# without a console in its ANSI code page, 936 in the Wine session.
function(run status out_regex err_regex)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_MESSAGES
                          --unset=LANGUAGE LANG=${language} QUORVEL_WINE_UI_LANGUAGE=${language}
                          ${emulator} ${PROGRAM} ${ARGN}
                  INPUT_FILE /dev/null OUTPUT_FILE ${work}/out ERROR_FILE ${work}/err
                  RESULT_VARIABLE got_status)
  file(READ ${work}/out raw_out)
  set(raw_out "${raw_out}" PARENT_SCOPE)
  foreach(stream out err)
    if(WINDOWS)
      execute_process(COMMAND iconv -f CP936 -t UTF-8 INPUT_FILE ${work}/${stream}
                      OUTPUT_VARIABLE ${stream})
    else()
      file(READ ${work}/${stream} ${stream})
    endif()
    string(REPLACE "\r\n" "\n" ${stream} "${${stream}}")
  endforeach()
  if(NOT got_status STREQUAL status OR NOT out MATCHES "${out_regex}"
     OR NOT err MATCHES "${err_regex}")
    set(failures "${failures}quorvel-cli ${ARGN} (${language}): status ${got_status}, standard output [${out}], error output [${err}]\n"
        PARENT_SCOPE)
  endif()
endfunction()

run(0 "^quorvel-cli [0-9]+\\.[0-9]+\\.[0-9]+\n$" "^$" --version)
run(2 "^$" "^quorvel-cli: unknown option '--frob' \\(see --help\\)\n$" --frob)
run(0 "^$" "^$")  # no shares on standard input: nothing to do

# Nothing listens on port 1 of the loopback: the share page cannot be fetched.
set(unreachable http://127.0.0.1:1/s/1AbCdEf)
set(json_line "^{\"share\":\"${unreachable}\",\"ok\":false,[^\n]*\"error\":\"the share page could not be fetched\",\"reason\":\"no_page\"}\n$")
set(languages "C" "en_US.UTF-8" "zh_CN.UTF-8")
if(WINDOWS)
  set(languages "en_US.UTF-8" "zh_CN.UTF-8")  # Wine needs the locale's character set
endif()
foreach(language IN LISTS languages)
  if(language MATCHES "^zh")
    run(0 "^用法：quorvel-cli \\[选项\\]" "^$" --help)
    run(2 "^$" "^quorvel-cli: 未知选项“--frob”（见 --help）\n$" --frob)
    run(1 "^$" "^quorvel-cli: ${unreachable}: 无法获取分享页面\n$" ${unreachable})
  else()
    run(0 "^Usage: quorvel-cli \\[options\\]" "^$" --help)
    run(2 "^$" "^quorvel-cli: unknown option '--frob' \\(see --help\\)\n$" --frob)
    run(1 "^$" "^quorvel-cli: ${unreachable}: the share page could not be fetched\n$"
        ${unreachable})
  endif()
  # What is for programs is the same bytes in every language.
  run(1 "${json_line}" "^$" --json ${unreachable})
  if(DEFINED json_before AND NOT raw_out STREQUAL json_before)
    string(APPEND failures "--json differs under ${language}: [${raw_out}], not [${json_before}]\n")
  endif()
  set(json_before "${raw_out}")
endforeach()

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
