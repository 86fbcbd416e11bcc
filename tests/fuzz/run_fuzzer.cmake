# Runs one libFuzzer program from its seeds: for SECONDS, or for $ENV{PANEL_FUZZ_RUNS} inputs when that is set.
# What it finds goes below WORK in the build, never into the committed seeds: new inputs to WORK/found, an input that
# broke a promise to WORK/crash-..., replayable with the program and that file.
file(MAKE_DIRECTORY ${WORK}/found)
if(DEFINED ENV{PANEL_FUZZ_RUNS})
  set(limit -runs=$ENV{PANEL_FUZZ_RUNS})
else()
  set(limit -max_total_time=${SECONDS})
endif()
execute_process(
  COMMAND ${FUZZER} ${limit} -timeout=20 -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/found ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} broke a promise (exit ${result}); the input is in ${WORK}")
endif()
