# Runs the real fondelix binary the way CI does and checks what it leaves behind.
# -DFONDELIX=path -DWORK_DIR=dir -DMODE=headless|window|bad_events
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(check_trace text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  if(text STREQUAL "")
    message(FATAL_ERROR "the trace is empty")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH lines count)
  set(kinds "scene|sound|music|volume|store|host|ad|url|file|log|missing")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[0-9]+\\.[0-9][0-9][0-9] (${kinds})( |$)")
      message(FATAL_ERROR "trace line not in the form \"T KIND ...\": ${line}")
    endif()
  endforeach()
  if(NOT text MATCHES "(^|\n)0\\.000 scene ")
    message(FATAL_ERROR "the trace does not name the first scene at 0.000")
  endif()
  message(STATUS "trace: ${count} lines")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/png_check.cmake)

if(MODE STREQUAL "headless")
  file(WRITE ${WORK_DIR}/events.txt
    "# a short session\n"
    "0.5 tap 288 400\n"
    "1.0 key back\n"
    "1.5 background\n"
    "1.75 foreground\n"
    "2.0 shot mid.png\n"
    "2.5 ad close\n")
  execute_process(
    COMMAND ${FONDELIX} --headless --seconds 3 --screenshot shot.png --trace
            --data ${WORK_DIR}/data --clock 1700000000 --events events.txt
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fondelix exited with ${rc}\n${err}")
  endif()
  check_png(${WORK_DIR}/shot.png)
  check_png(${WORK_DIR}/mid.png)
  check_trace("${out}")
  # Same seed, clock and script: the same trace, line for line.
  execute_process(
    COMMAND ${FONDELIX} --headless --seconds 3 --trace --data ${WORK_DIR}/data2 --clock 1700000000
            --events events.txt
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc2 OUTPUT_VARIABLE out2 ERROR_VARIABLE err2)
  if(NOT rc2 EQUAL 0 OR NOT out2 STREQUAL out)
    file(WRITE ${WORK_DIR}/trace1.txt "${out}")
    file(WRITE ${WORK_DIR}/trace2.txt "${out2}")
    message(FATAL_ERROR "a second identical run differs (exit ${rc2}); see trace1.txt and trace2.txt\n${err2}")
  endif()
elseif(MODE STREQUAL "window")
  execute_process(
    COMMAND ${FONDELIX} --seconds 1 --size 384x512 --screenshot shot.png --trace --data ${WORK_DIR}/data
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fondelix in a window exited with ${rc}\n${err}")
  endif()
  check_png(${WORK_DIR}/shot.png)
  check_trace("${out}")
elseif(MODE STREQUAL "bad_events")
  file(WRITE ${WORK_DIR}/events.txt "0.5 tap 10 10\n1.0 jump 3 4\n")
  execute_process(
    COMMAND ${FONDELIX} --headless --seconds 1 --trace --data ${WORK_DIR}/data --events events.txt
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "a bad events line must exit 2, got ${rc}\n${err}")
  endif()
  if(NOT err MATCHES "events.txt:2: unknown event \"jump\"")
    message(FATAL_ERROR "the message does not name the bad line:\n${err}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "the game must not start on a bad events file; it printed:\n${out}")
  endif()
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
