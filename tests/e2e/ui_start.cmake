# The plain start reaches the loading panel; the loading screen with two
# notices is written as a screenshot, the same on every run.
add_test(NAME e2e.ui_start COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/ui_start.sh $<TARGET_FILE:vexel-bubbles>)
