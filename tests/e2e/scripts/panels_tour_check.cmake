# cmake -DGAME=... -DINPUT=... -DOUT=... -P panels_tour_check.cmake
#
# Runs the touch tour of the panels against the bundled backend and checks:
#  - the run exits 0;
#  - the taps open, in this order, the menu (10060), settings (10059),
#    redeem (10006), the history (10058), the fruit album (10039) and the
#    lucky wheel (10052), and the wheel's close button closes it (10061);
#  - opening the history sends "/api/withdraw/history" and its reply comes
#    back with code 0;
#  - the sound switch pressed in settings is stored off;
#  - every screenshot is a 1080 x 1920 PNG.
cmake_minimum_required(VERSION 3.25)

set(FRAMES 620)
set(SHOTS menu:125 settings:185 redeem:290 history:350 fruit:465 lucky:555)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(args --headless --seed 5 --frames ${FRAMES} --input "${INPUT}" --data-dir "${OUT}/data"
         --trace "${OUT}/trace.jsonl")
foreach(shot ${SHOTS})
  string(REPLACE ":" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 frame)
  list(APPEND args --screenshot "${frame}:${OUT}/${name}.png")
endforeach()
execute_process(COMMAND "${GAME}" ${args} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_FILE "${OUT}/log.txt")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tour exited with ${rc}; see ${OUT}/log.txt")
endif()

set(expected 10060 10059 10006 10058 10039 10052 10061)
set(next 0)
list(LENGTH expected wanted)
set(history_sent FALSE)
set(history_answered FALSE)
file(STRINGS "${OUT}/trace.jsonl" lines)
foreach(line IN LISTS lines)
  string(JSON cmd ERROR_VARIABLE no_cmd GET "${line}" uicmd)
  if(NOT no_cmd AND next LESS wanted)
    list(GET expected ${next} want)
    if(cmd EQUAL want)
      math(EXPR next "${next} + 1")
    endif()
  endif()
  string(JSON path ERROR_VARIABLE no_request GET "${line}" request path)
  if(NOT no_request AND path STREQUAL "/api/withdraw/history")
    set(history_sent TRUE)
  endif()
  string(JSON kind ERROR_VARIABLE no_reply GET "${line}" reply kind)
  if(NOT no_reply AND history_sent AND kind EQUAL 14)
    string(JSON code GET "${line}" reply code)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "the withdrawal history came back with code ${code}: ${line}")
    endif()
    set(history_answered TRUE)
  endif()
endforeach()
if(NOT next EQUAL wanted)
  list(GET expected ${next} missing)
  message(FATAL_ERROR "the tour stopped before UI command ${missing}; see ${OUT}/trace.jsonl")
endif()
if(NOT history_sent OR NOT history_answered)
  message(FATAL_ERROR "the history panel did not fetch the withdrawal history")
endif()

file(READ "${OUT}/data/preferences.json" prefs)
string(JSON sound ERROR_VARIABLE no_sound GET "${prefs}" entries Vexel_AudioSwitch value)
if(no_sound OR NOT sound MATCHES "^0")
  message(FATAL_ERROR "the sound switch was not stored off: ${prefs}")
endif()

foreach(shot ${SHOTS})
  string(REPLACE ":" ";" parts "${shot}")
  list(GET parts 0 name)
  file(READ "${OUT}/${name}.png" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 size)
  if(NOT size STREQUAL "0000043800000780")
    message(FATAL_ERROR "the ${name} screenshot is not 1080 x 1920 (IHDR ${size})")
  endif()
endforeach()
message(STATUS "panels tour: every panel opened by touch; history fetched; screenshots written")
