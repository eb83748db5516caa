# bubbles-sim as other tools run it: exact stdout lines and exit status.
set(_sim_data ${CMAKE_CURRENT_SOURCE_DIR}/data/bubbles_sim)
foreach(_case scenario view_off bad_chunk)
  set(_status 0)
  set(_stdin OFF)
  if(_case STREQUAL bad_chunk)
    set(_status 1)
    set(_stdin ON)  # also covers reading the scenario from stdin
  endif()
  add_test(NAME bubbles_sim.${_case}
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:bubbles-sim> -DSCENARIO=${_sim_data}/${_case}.json
                   -DEXPECTED=${_sim_data}/${_case}.expected -DEXPECTED_STATUS=${_status} -DSTDIN=${_stdin}
                   -P ${_sim_data}/compare.cmake)
endforeach()
