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

# Scenarios the tool must refuse cleanly (bad numbers, deep nesting, cells
# outside the board): one test per file in refused/.
file(GLOB _refused CONFIGURE_DEPENDS ${_sim_data}/refused/*.json)
foreach(_scenario ${_refused})
  get_filename_component(_name ${_scenario} NAME_WE)
  add_test(NAME bubbles_sim.refused.${_name}
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:bubbles-sim> -DSCENARIO=${_scenario}
                   -DEXPECTED=${_sim_data}/refused/${_name}.expected -P ${_sim_data}/refused.cmake)
endforeach()
