# The real binary, headless, under random input from a fixed seed: it must exit 0, leave no
# sanitizer report, leave no looped sound playing after its scene has gone, and reply to a
# final tap on the gear when it is in a level.
# -DFONDELIX -DTOOL -DWORK_DIR -DGAME_SEED -DSEED -DSECONDS -DRUN_SECONDS [-DPREFIX -DPREFIX_UNTIL] -DLEVEL_REQUIRED
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# The gear of a level in a 768x1024 window: design (65, 965) raised for tall screens, under
# the level layer's vertical 0.8 about the centre, at y 62; a snapshot's banner scale brings it
# about 42 pixels lower. y 85 lies inside it either way.
set(gear 65,85)
set(generate ${TOOL} events --seed ${SEED} --seconds ${SECONDS} --size 768x1024 --avoid 0,0,160,160
             --final-tap ${gear})
if(PREFIX)
  list(APPEND generate --prefix ${PREFIX} --prefix-until ${PREFIX_UNTIL})
endif()
execute_process(COMMAND ${generate} RESULT_VARIABLE rc OUTPUT_FILE ${WORK_DIR}/monkey.events)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot make the monkey's events (exit ${rc})")
endif()
file(STRINGS ${WORK_DIR}/monkey.events taps REGEX "^[0-9.]+ tap ")
list(GET taps -1 final_tap)
string(REGEX MATCH "^[0-9.]+" final_tap_at "${final_tap}")

set(command ${FONDELIX} --headless --size 768x1024 --seed ${GAME_SEED} --clock 1800000000 --data data
            --events monkey.events --trace --seconds ${RUN_SECONDS})
execute_process(
  COMMAND ${command}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc OUTPUT_FILE ${WORK_DIR}/trace.txt ERROR_FILE ${WORK_DIR}/stderr.txt)
file(READ ${WORK_DIR}/stderr.txt err)
string(REPLACE ";" " " shown "${command}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fondelix exited with ${rc} (in ${WORK_DIR}: ${shown})\n${err}")
endif()
if(err MATCHES "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:")
  message(FATAL_ERROR "a sanitizer reported (in ${WORK_DIR}/stderr.txt):\n${err}")
endif()

set(check ${TOOL} check --trace ${WORK_DIR}/trace.txt --final-tap-at ${final_tap_at} --reply "common tap.mp3"
          --require-level ${LEVEL_REQUIRED})
execute_process(COMMAND ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE faults)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the monkey's run (${WORK_DIR}: ${shown}) went wrong:\n${faults}")
endif()
message(STATUS "${out}")
