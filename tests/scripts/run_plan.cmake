# What scripts/run.sh builds before it starts the program: the program with its database file,
# templates and help pages, and nothing of the tests or benchmarks.
# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -P run_plan.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env KAVLOR_BUILD_DIR=${BUILD_DIR} ${SOURCE_DIR}/scripts/run.sh --plan
  OUTPUT_VARIABLE plan
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc
  TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "run.sh --plan failed (${rc}): ${errors}")
endif()
foreach(needed "program/kavlor[ \n]" "kavlor_mkdb" "copy_if_missing.cmake")
  if(NOT plan MATCHES "${needed}")
    message(FATAL_ERROR "run.sh does not build ${needed}")
  endif()
endforeach()
foreach(unwanted "bin/test_" "bin/bench_" "kavlor_generate" "testsupport" "benchgen")
  if(plan MATCHES "${unwanted}")
    message(FATAL_ERROR "run.sh builds ${unwanted} before it starts the program")
  endif()
endforeach()
