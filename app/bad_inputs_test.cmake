# Bad inputs to the real binary: each is refused with exit 2 and a message naming it, before
# the game starts, or (a store on a bad disk, blank lines of odd white space) handled and run.
# -DFONDELIX=path -DWORK_DIR=dir
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/a_folder)
string(ASCII 11 vt)
string(ASCII 12 ff)
file(WRITE ${WORK_DIR}/blank.events "0.5 tap 10 10\n${vt}\n${ff}\n ${vt}${ff}\t\n1${vt}key${ff}back\n")

# Every read of /proc/self/mem at its start fails with EIO, as a bad disk would.
set(bad_disk /proc/self/mem)

# name | arguments (';'-separated) | exit status | what stderr must say
set(cases
  "events folder|--events a_folder|2|a_folder: cannot read the events file \\(not a regular file\\)"
  "ads folder|--ads a_folder|2|a_folder: cannot read the ads configuration \\(not a regular file\\)"
  "events on a bad disk|--events ${bad_disk}|2|/proc/self/mem: cannot read the events file \\(Input/output error\\)"
  "ads on a bad disk|--ads ${bad_disk}|2|/proc/self/mem: cannot read the ads configuration \\(Input/output error\\)"
  "screenshot not png|--screenshot x.jpg|2|--screenshot \"x.jpg\": expected a PNG file name"
  "clock at the top of 64 bits|--clock 9223372036854775807|2|--clock \"9223372036854775807\": expected"
  "clock at the bottom of 64 bits|--clock -9223372036854775808|2|--clock \"-9223372036854775808\": expected"
  "clock past 9999|--clock 253402300800|2|--clock \"253402300800\": expected"
  "blank lines of any white space|--events blank.events|0|engineLibraryLoaded")

set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 name)
  list(GET fields 1 args)
  list(GET fields 2 status)
  list(GET fields 3 says)
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(
    COMMAND ${FONDELIX} --headless --seconds 1 --data ${WORK_DIR}/data ${args}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL status)
    string(APPEND failures "\n${name}: exit ${rc}, expected ${status}\n${err}")
  elseif(NOT err MATCHES "${says}")
    string(APPEND failures "\n${name}: stderr does not match \"${says}\":\n${err}")
  else()
    message(STATUS "${name}: exit ${rc}")
  endif()
endforeach()

# A store on a bad disk is set aside; the run and the next one start with defaults and reach
# the main menu.
file(MAKE_DIRECTORY ${WORK_DIR}/store)
file(CREATE_LINK ${bad_disk} ${WORK_DIR}/store/UserDefault.xml SYMBOLIC)
foreach(run first second)
  execute_process(
    COMMAND ${FONDELIX} --headless --seconds 6 --trace --data ${WORK_DIR}/store
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\n[0-9.]+ scene MainScreen\n")
    string(APPEND failures "\nstore on a bad disk, ${run} run: exit ${rc}, main menu not reached\n${err}")
  endif()
endforeach()
if(NOT IS_SYMLINK ${WORK_DIR}/store/UserDefault.xml.bad OR NOT EXISTS ${WORK_DIR}/store/UserDefault.xml)
  string(APPEND failures "\nstore on a bad disk: not set aside as UserDefault.xml.bad and replaced")
endif()

if(failures)
  message(FATAL_ERROR "bad inputs not handled:${failures}")
endif()
