# Fails when a message of src/cli/messages.inc has no translation in a .po file, or has a fuzzy
# one, or when the .po file holds a message no longer said (obsolete entries, marked #~, aside).
#   cmake -DXGETTEXT=<xgettext> -DMSGFMT=<msgfmt> -DMESSAGES=<messages.inc> -DPO=<file.po>
#         -DWORK=<folder> -P complete_test.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(msgcmp ${MSGFMT} DIRECTORY)
find_program(MSGCMP msgcmp HINTS ${msgcmp} REQUIRED)
file(MAKE_DIRECTORY ${WORK})
set(pot ${WORK}/messages.pot)
execute_process(COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=
                        --keyword=QUORVEL_MESSAGE:2 --flag=QUORVEL_MESSAGE:2:no-c-format
                        --output=${pot} ${MESSAGES}
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(status)
  message(FATAL_ERROR "xgettext failed: ${err}")
endif()
set(failures "")
# Each message of the program, translated and not fuzzy, in the .po file.
execute_process(COMMAND ${MSGCMP} ${PO} ${pot} RESULT_VARIABLE status ERROR_VARIABLE err)
if(status)
  string(APPEND failures "${PO} lacks translations:\n${err}")
endif()
# Each message of the .po file said by the program.
execute_process(COMMAND ${MSGCMP} ${pot} ${PO} --use-untranslated RESULT_VARIABLE status
                ERROR_VARIABLE err)
if(status)
  string(APPEND failures "${PO} translates messages the program no longer has:\n${err}")
endif()
execute_process(COMMAND ${MSGFMT} --check --output-file=${WORK}/check.mo ${PO}
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(status)
  string(APPEND failures "msgfmt --check ${PO}:\n${err}")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
