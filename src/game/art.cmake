# The game's sprites are rasterised from the SVG sources under art/ at build
# time (tools/gen_art.sh, rsvg-convert).
file(GLOB_RECURSE VEXEL_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/art/*.svg)
set(VEXEL_ART_STAMP ${VEXEL_GENERATED_ASSETS_DIR}/.art-stamp)
add_custom_command(
  OUTPUT ${VEXEL_ART_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/gen_art.sh ${CMAKE_SOURCE_DIR}/art ${VEXEL_GENERATED_ASSETS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${VEXEL_ART_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_art.sh ${VEXEL_ART_SOURCES}
  COMMENT "Rasterising the game's art"
  VERBATIM)
add_custom_target(game_art ALL DEPENDS ${VEXEL_ART_STAMP})
add_dependencies(vexel_game game_art)
