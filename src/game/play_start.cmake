# The offline start registers itself from a static initialiser in the game
# library; force its object file into every binary that links the library,
# since no code calls into it.
target_link_options(vexel_game INTERFACE "LINKER:--undefined=vexel_play_offline_start_anchor")
