add_test(NAME e2e.engine_scenes COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/engine_scenes.sh $<TARGET_FILE:vexel-bubbles>)
