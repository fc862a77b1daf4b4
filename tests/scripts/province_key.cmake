# A province made by kavlor_generate, both with their default key, is computed by
# bench_engine --province.
# cmake -DGENERATE=... -DENGINE=... -DWORK_DIR=... -P province_key.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${GENERATE} "${WORK_DIR}/province.mdb" 60 RESULT_VARIABLE rc ERROR_VARIABLE errors
                OUTPUT_QUIET TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kavlor_generate failed (${rc}): ${errors}")
endif()
execute_process(COMMAND ${ENGINE} --province "${WORK_DIR}/province.mdb" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE errors TIMEOUT 120)
file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "whole province unit by unit: [0-9]+ units, 60 persons")
  message(FATAL_ERROR "bench_engine --province did not compute the generated province (${rc}): ${errors}${out}")
endif()
