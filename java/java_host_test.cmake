# Runs the Java host against the JNI library under -Xcheck:jni and checks what the host
# activity's methods received, or, for a host class that goes wrong, that the game went on.
# -DJAVA -DJAR -DLIBRARY_DIR -DEVENTS -DWORK_DIR -DCASE=ok|... -DCLASS_PATH=host class or empty
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(command ${JAVA} -Xcheck:jni -Djava.library.path=${LIBRARY_DIR} -cp ${JAR} org.fondelix.game.HostMain
            --size 768x1024 --seed 1 --clock 1800000000 --data ${WORK_DIR}/data --events ${EVENTS}
            --seconds 12 --trace)
if(CLASS_PATH)
  list(APPEND command --class ${CLASS_PATH})
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE ${WORK_DIR}/stdout.txt "${out}")
file(WRITE ${WORK_DIR}/stderr.txt "${err}")
string(REPLACE ";" " " shown "${command}")
set(all "${out}\n${err}")

function(expect regex why)
  if(NOT all MATCHES "${regex}")
    message(FATAL_ERROR "${CASE}: ${why} (no match for '${regex}'; see ${WORK_DIR})")
  endif()
endfunction()
function(refuse regex why)
  if(all MATCHES "${regex}")
    message(FATAL_ERROR "${CASE}: ${why} (matched '${regex}'; see ${WORK_DIR})")
  endif()
endfunction()

if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CASE}: the Java host exited with ${rc}: ${shown}\n${err}")
endif()
# -Xcheck:jni reports misuse as warnings and goes on; any is a fault here.
refuse("WARNING in native method|FATAL ERROR in native method" "JNI misuse")
expect("exit 0" "the game ran to its end")
# The game went on after both calls: the menu still answered its Play button, and only that.
expect("\n1[0-9]\\.[0-9]+ scene LoadingScreen" "the game kept running after the host calls")
refuse("\n[0-9]\\.[0-9]+ scene LoadingScreen" "the share or back key led elsewhere")

if(CASE STREQUAL "ok")
  expect("received callShare ${WORK_DIR}/data/Fondelix.png" "the share reached callShare with the written file")
  expect("received AlertDialougeBox 0" "the back key reached AlertDialougeBox with 0")
  refuse("host: " "a host call that worked logged a failure")
  return()
endif()
refuse("\nreceived (callShare|AlertDialougeBox) " "a method was called on a class that should not serve")
if(CASE STREQUAL "missing_class")
  expect("host: no class for .*NoSuchActivity.callShare" "the missing class is logged")
elseif(CASE STREQUAL "missing_methods" OR CASE STREQUAL "other_signatures")
  expect("host: no method .*callShare\\(Ljava/lang/String;\\)V" "the missing share method is logged")
  expect("host: no method .*AlertDialougeBox\\(I\\)V" "the missing dialog method is logged")
  refuse("\nreceived [^\n]*\\(" "a method of another signature was called")
elseif(CASE STREQUAL "throwing")
  expect("host: exception from .*callShare.*no share sheet here" "the share's exception is logged")
  expect("host: exception from .*AlertDialougeBox.*no dialog here" "the dialog's exception is logged")
endif()
