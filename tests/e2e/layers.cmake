# The layers: no folder of the tree includes a header of one it may not use
# (the table is in scripts/check-layers), and the check itself refuses what it
# should in a small tree made to break every rule once.
add_test(NAME layers.includes COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers ${CMAKE_SOURCE_DIR})
add_test(NAME layers.refusals COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/layers.sh
  ${CMAKE_SOURCE_DIR}/scripts/check-layers ${CMAKE_CURRENT_LIST_DIR}/layers)
