# cmake -DGAME=... -DFREE_INPUT=... -DADVERT_INPUT=... -DLUCKY_INPUT=... -DOUT=... -P wheel_prize_check.cmake
#
# Four runs of the real game on one data folder (so one player on the
# bundled backend), seed 1:
#  1. a shot that pops 13 bubbles opens the ordinary wheel; its free spin is
#     tapped; the prize flies in (GetSlotFloatAward), the wheel closes, the top
#     bar is refreshed after the prize arrives, and the prize is reported to
#     "/api/reward/handle" exactly once, with origin 2 and free_turntable 1;
#  2. the day's free spin is used, so the next winning shot's wheel asks for an
#     advert: the advert is watched ("/api/ad/watch_ad") before the wheel
#     turns, and the prize is reported once with free_turntable 0;
#  3. the two runs popped 29 bubbles and the day's lucky wheel needs 30: a
#     third winning shot earns it; its ordinary wheel is closed unspun, the
#     lucky button opens the lucky-free wheel, whose spin needs no advert and
#     whose prize is reported once with origin 3;
#  4. a short run whose login reply carries the backend's balance, which must
#     equal the coins and money the third run showed when it ended.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

function(run_game tag frames input)
  set(args --headless --seed 1 --frames ${frames} --data-dir "${OUT}/data" --trace "${OUT}/trace-${tag}.jsonl"
           --ads watch --advert-seconds 1)
  if(input)
    list(APPEND args --input "${input}")
  endif()
  execute_process(COMMAND "${GAME}" ${args} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_FILE "${OUT}/log-${tag}.txt")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${tag} run exited with ${rc}; see ${OUT}/log-${tag}.txt")
  endif()
endfunction()

# The UI commands and requests of one run, in trace order, as one list of
# "uicmd:N" / "request:PATH" / "reply:KIND:CODE" items.
function(read_trace tag out)
  set(steps "")
  file(STRINGS "${OUT}/trace-${tag}.jsonl" lines)
  foreach(line IN LISTS lines)
    string(JSON cmd ERROR_VARIABLE no_cmd GET "${line}" uicmd)
    if(NOT no_cmd)
      list(APPEND steps "uicmd:${cmd}")
    endif()
    string(JSON path ERROR_VARIABLE no_request GET "${line}" request path)
    if(NOT no_request)
      list(APPEND steps "request:${path}")
    endif()
    string(JSON kind ERROR_VARIABLE no_reply GET "${line}" reply kind)
    if(NOT no_reply)
      string(JSON code GET "${line}" reply code)
      list(APPEND steps "reply:${kind}:${code}")
    endif()
  endforeach()
  set(${out} "${steps}" PARENT_SCOPE)
endfunction()

# Fails unless `wanted` appears in `steps` in this order (other steps between).
function(expect_in_order tag steps wanted)
  set(next 0)
  list(LENGTH wanted count)
  foreach(step IN LISTS steps)
    if(next LESS count)
      list(GET wanted ${next} want)
      if(step STREQUAL want)
        math(EXPR next "${next} + 1")
      endif()
    endif()
  endforeach()
  if(NOT next EQUAL count)
    list(GET wanted ${next} missing)
    message(FATAL_ERROR "the ${tag} run never reached ${missing} (after ${next} of: ${wanted}); see ${OUT}/trace-${tag}.jsonl")
  endif()
endfunction()

# The wheel's prize report (origin 2 ordinary, 3 lucky-free) must be sent
# once, with this free_turntable.
function(expect_one_report tag origin free)
  file(STRINGS "${OUT}/log-${tag}.txt" posts REGEX "Post: url:[^ ]*/api/reward/handle .*origin[^0-9]*${origin}[^0-9]")
  list(LENGTH posts count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the ${tag} run reported the wheel's prize ${count} times: ${posts}")
  endif()
  if(NOT posts MATCHES "free_turntable[^0-9]*${free}[^0-9]")
    message(FATAL_ERROR "the ${tag} run reported the wheel's prize without free_turntable ${free}: ${posts}")
  endif()
endfunction()

# 10036 OpenTurnTable, 10037 StartTurnTableRoll, 10012 GetSlotFloatAward,
# 10061 CloseTurntablePanel, 10002 RefreshHUDTopBar (the prize arriving).
run_game(free 800 "${FREE_INPUT}")
read_trace(free steps)
expect_in_order(free "${steps}" "uicmd:10036;uicmd:10037;uicmd:10012;request:/api/reward/handle;uicmd:10061;reply:15:0;uicmd:10002")
if("request:/api/ad/watch_ad" IN_LIST steps)
  message(FATAL_ERROR "the day's first spin asked for an advert")
endif()
expect_one_report(free 2 1)

run_game(advert 900 "${ADVERT_INPUT}")
read_trace(advert steps)
expect_in_order(advert "${steps}" "uicmd:10036;request:/api/ad/watch_ad;uicmd:10037;reply:5:0;uicmd:10012;request:/api/reward/handle;uicmd:10061;reply:15:0;uicmd:10002")
file(STRINGS "${OUT}/log-advert.txt" watched REGEX "advert: watched to the end")
if(NOT watched)
  message(FATAL_ERROR "no advert was watched to the end; see ${OUT}/log-advert.txt")
endif()
expect_one_report(advert 2 0)

# 10052 OpenTurnTable_LuckyFree.
run_game(lucky 1200 "${LUCKY_INPUT}")
read_trace(lucky steps)
expect_in_order(lucky "${steps}" "uicmd:10036;uicmd:10061;uicmd:10052;uicmd:10037;uicmd:10012;request:/api/reward/handle;uicmd:10061;reply:15:0;uicmd:10002")
if("request:/api/ad/watch_ad" IN_LIST steps)
  message(FATAL_ERROR "the lucky-free spin asked for an advert")
endif()
expect_one_report(lucky 3 0)
file(STRINGS "${OUT}/log-lucky.txt" ordinary REGEX "Post: url:[^ ]*/api/reward/handle .*origin[^0-9]*2[^0-9]")
if(ordinary)
  message(FATAL_ERROR "the ordinary wheel closed unspun still reported a prize: ${ordinary}")
endif()

file(STRINGS "${OUT}/log-lucky.txt" shown REGEX "balances shown: coins [0-9,]+, money \\$[0-9.,]+")
if(NOT shown MATCHES "coins ([0-9,]+), money \\$([0-9.,]+)")
  message(FATAL_ERROR "the game did not log the balances it showed; see ${OUT}/log-lucky.txt")
endif()
string(REPLACE "," "" shown_coins "${CMAKE_MATCH_1}")
string(REPLACE "," "" shown_money "${CMAKE_MATCH_2}")

run_game(login 60 "")
file(STRINGS "${OUT}/log-login.txt" login REGEX "\"balance\":{\"chips\":[0-9.]+,\"money\":[0-9.]+}" LIMIT_COUNT 1)
if(NOT login MATCHES "\"balance\":{\"chips\":([0-9.]+),\"money\":([0-9.]+)}")
  message(FATAL_ERROR "the login reply carried no balance; see ${OUT}/log-login.txt")
endif()
# The backend writes whole amounts as 8.0; the game shows $8 and $0.5.
set(backend_coins "${CMAKE_MATCH_1}")
set(backend_money "${CMAKE_MATCH_2}")
foreach(var backend_coins backend_money shown_money)
  if(${var} MATCHES "\\.")
    string(REGEX REPLACE "0+$" "" ${var} "${${var}}")
    string(REGEX REPLACE "\\.$" "" ${var} "${${var}}")
  endif()
endforeach()
if(NOT backend_coins STREQUAL shown_coins OR NOT backend_money STREQUAL shown_money)
  message(FATAL_ERROR "the game showed ${shown_coins} coins and $${shown_money}, "
                      "the backend holds ${backend_coins} coins and $${backend_money}")
endif()
if(shown_money STREQUAL "0")
  message(FATAL_ERROR "no money was won on either wheel; the prizes did not arrive")
endif()
message(STATUS "wheel prizes: free, advert and lucky-free spins credited once each; backend holds ${backend_coins} coins and $${backend_money}")
