# One short fuzz run: -DFUZZER=binary -DCORPUS=seed folder -DWORK_DIR=dir -DRUNS=n
# libFuzzer writes the inputs it finds into the first folder it is given, so that is a fresh
# work folder; the corpus in the repo is only read. A finding is kept as WORK_DIR/crash-*.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/new)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix=${WORK_DIR}/ ${WORK_DIR}/new ${CORPUS}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE ${WORK_DIR}/log.txt "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (exit ${rc}); its log is ${WORK_DIR}/log.txt, the input in ${WORK_DIR}\n${err}")
endif()
string(REGEX MATCH "stat::number_of_executed_units: [0-9]+" units "${err}")
message(STATUS "${units}")
