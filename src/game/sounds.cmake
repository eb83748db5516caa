# The game's sound clips are made from code at build time (tools/gen_sounds.sh, sox).
set(VEXEL_SOUNDS_STAMP ${VEXEL_GENERATED_ASSETS_DIR}/.sounds-stamp)
add_custom_command(
  OUTPUT ${VEXEL_SOUNDS_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/gen_sounds.sh ${VEXEL_GENERATED_ASSETS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${VEXEL_SOUNDS_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_sounds.sh
  COMMENT "Generating sound clips"
  VERBATIM)
add_custom_target(game_sounds ALL DEPENDS ${VEXEL_SOUNDS_STAMP})
add_dependencies(vexel_game game_sounds)
