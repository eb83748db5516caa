# Each refused/NAME.json must end with exit status 1 and refused/NAME.expected
# as the last line of its output.
# Runs bubbles-sim on a scenario it must refuse: exit status 1, the expected
# error as the last stdout line, and no sanitizer report on stderr.
#   cmake -DSIM=... -DSCENARIO=... -DEXPECTED=... -P refused.cmake
execute_process(COMMAND ${SIM} ${SCENARIO} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
string(STRIP "${expected}" expected)
string(STRIP "${out}" out)
string(FIND "${out}" "\n" newline REVERSE)
if(newline GREATER -1)
  math(EXPR newline "${newline} + 1")
  string(SUBSTRING "${out}" ${newline} -1 last)
else()
  set(last "${out}")
endif()
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "bubbles-sim exited with ${status}, expected 1\nstderr:\n${err}")
endif()
if(err MATCHES "runtime error|Sanitizer")
  message(FATAL_ERROR "sanitizer report:\n${err}")
endif()
if(NOT last STREQUAL expected)
  message(FATAL_ERROR "last line differs.\n--- expected\n${expected}\n--- actual\n${last}")
endif()
