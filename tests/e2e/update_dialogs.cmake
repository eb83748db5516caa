# A version check that asks for an update stops the start over the loading
# screen: the optional offer lets the player on with "Later", the forced one
# never does. Both dialogs are written as screenshots (the docs' gallery
# takes them from here).
add_test(NAME e2e.update_dialogs
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/update_dialogs.sh $<TARGET_FILE:vexel-bubbles>
                 ${CMAKE_SOURCE_DIR}/server/default_config.json)
set_tests_properties(e2e.update_dialogs PROPERTIES TIMEOUT 300)
