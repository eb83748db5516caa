# Runs bubbles-sim on one scenario and compares stdout and the exit status
# with what is expected, byte for byte.
#   cmake -DSIM=... -DSCENARIO=... -DEXPECTED=... -DEXPECTED_STATUS=0 -DSTDIN=OFF -P compare.cmake
if(STDIN)
  execute_process(COMMAND ${SIM} INPUT_FILE ${SCENARIO} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${SIM} ${SCENARIO} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
endif()
file(READ ${EXPECTED} expected)
if(NOT status STREQUAL EXPECTED_STATUS)
  message(FATAL_ERROR "bubbles-sim exited with ${status}, expected ${EXPECTED_STATUS}\nstderr:\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "bubbles-sim output differs.\n--- expected\n${expected}\n--- actual\n${out}")
endif()
