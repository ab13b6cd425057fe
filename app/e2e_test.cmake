# Plays a whole events file in the real fondelix binary, headless, and checks what a player
# would have gone through: the milestones in the trace in their order, the scene it ends on,
# every screenshot the file asks for, and no resource the game asked for missing.
# -DFONDELIX=path -DEVENTS=file.events -DWORK_DIR=dir -DSECONDS=n
#   -DEXPECT=file        the milestones: one regex a line ('#' comments), each matched in order
#                        against a whole trace line after its time
#   -DFINAL_SCENE=name   the scene the run ends on
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(events_name ${EVENTS} NAME)
# The run reads the script from its own folder, so the command below is the one a person types.
file(COPY ${EVENTS} DESTINATION ${WORK_DIR})

set(command ${FONDELIX} --headless --size 768x1024 --seed 1 --clock 1800000000 --data data
            --events ${events_name} --trace --seconds ${SECONDS})
execute_process(
  COMMAND ${command}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Kept for a person who wants to see where a failing run went.
file(WRITE ${WORK_DIR}/trace.txt "${out}")
file(WRITE ${WORK_DIR}/stderr.txt "${err}")
string(REPLACE ";" " " shown "${command}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fondelix exited with ${rc} (in ${WORK_DIR}: ${shown})\n${err}")
endif()

file(STRINGS ${EXPECT} pending REGEX "^[^#]")
list(LENGTH pending milestone_count)
if(milestone_count EQUAL 0)
  message(FATAL_ERROR "${EXPECT} names no milestone")
endif()

# The trace is walked line by line as text: its lines may hold ';' or brackets, which a CMake
# list would split on or swallow.
set(last_scene "")
set(missing_resources "")
set(rest "${out}")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" at)
  if(at EQUAL -1)
    set(line "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${at} line)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endif()
  if(NOT line MATCHES "^[0-9]+\\.[0-9][0-9][0-9] (.*)$")
    message(FATAL_ERROR "trace line not in the form \"T KIND ...\": ${line}")
  endif()
  set(body "${CMAKE_MATCH_1}")
  if(body MATCHES "^scene (.*)$")
    set(last_scene "${CMAKE_MATCH_1}")
  elseif(body MATCHES "^missing ")
    string(APPEND missing_resources "\n  ${line}")
  endif()
  if(pending)
    list(GET pending 0 next)
    if(body MATCHES "^${next}$")
      message(STATUS "reached: ${line}")
      list(REMOVE_AT pending 0)
    endif()
  endif()
endwhile()

if(pending)
  list(GET pending 0 next)
  message(FATAL_ERROR "the run never got to \"${next}\" (after the milestones before it); "
                      "the trace is in ${WORK_DIR}/trace.txt")
endif()
if(NOT last_scene STREQUAL FINAL_SCENE)
  message(FATAL_ERROR "the run ended on scene \"${last_scene}\", not \"${FINAL_SCENE}\"")
endif()
if(missing_resources)
  message(FATAL_ERROR "resources the game asked for are missing:${missing_resources}")
endif()

# Every "T shot FILE.png" line of the script left a PNG behind.
include(${CMAKE_CURRENT_LIST_DIR}/png_check.cmake)
file(STRINGS ${EVENTS} shot_lines REGEX "^[ \t]*[0-9.]+[ \t]+shot[ \t]")
set(shots 0)
foreach(line IN LISTS shot_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX REPLACE "^[ \t]*[0-9.]+[ \t]+shot[ \t]+" "" name "${line}")
  string(STRIP "${name}" name)
  check_png(${WORK_DIR}/${name})
  math(EXPR shots "${shots} + 1")
endforeach()
if(shots EQUAL 0)
  message(FATAL_ERROR "${EVENTS} takes no screenshot")
endif()
message(STATUS "${shots} screenshots in ${WORK_DIR}")
