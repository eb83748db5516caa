# cmake -DGAME=... -DFREE_INPUT=... -DADVERT_INPUT=... -DLUCKY_INPUT=... -DREDEEM_INPUT=... -DHISTORY_INPUT=...
#       -DBUNDLED_CONFIG=... -DCHECKPOINT=... -DBROWSER_TEST=... -DBROWSER_WORK=... -DOUT=... -P scripted_game_check.cmake
#
# Runs of the real game on one data folder (so one player on the bundled
# backend), seed 1. The backend is given the bundled configuration (its
# tables and the game's levels) with one more cash card, CASH_NAME for
# $CASH_PRICE, put first on the redeem panel.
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
#     equal the coins and money the third run showed when it ended;
#  5. redeem: the cheap card is tapped and the game opens its cash-out page.
#     The browser test (run.sh --game) runs this game with --keep-serving,
#     checks the address's signature, sees the page show the game's balance,
#     makes the withdrawal on the page, and stops the game;
#  6. history: the backend's login and the top bar now hold the balance the
#     page showed after the withdrawal; the redeem panel's history button
#     fetches "/api/withdraw/history", whose one record is that withdrawal;
#     then the fruit album, the menu and settings (the sound switch pressed,
#     stored off) are opened and closed.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

set(CASH_ID 9)
set(CASH_PRICE 5)
set(CASH_NAME "Cash card $5")
set(PAYOUT_ADDRESS "player@example.com")

# The bundled configuration as the bundled backend serves it (its
# "checkpoint" from the game's levels), with the cheap card first.
file(READ "${BUNDLED_CONFIG}" config)
file(READ "${CHECKPOINT}" checkpoint)
string(JSON config SET "${config}" checkpoint "${checkpoint}")
set(cash "[{\"id\": ${CASH_ID}, \"in_type\": 1, \"in_amount\": \"${CASH_PRICE}\", \"out_amount\": \"${CASH_PRICE}\",
            \"name\": \"${CASH_NAME}\", \"amount\": \"999\", \"icon\": \"PAYPAL\"}]")
string(JSON offers LENGTH "${config}" cash)
math(EXPR last "${offers} - 1")
foreach(i RANGE ${last})
  string(JSON offer GET "${config}" cash ${i})
  math(EXPR at "${i} + 1")
  string(JSON cash SET "${cash}" ${at} "${offer}")
endforeach()
string(JSON config SET "${config}" cash "${cash}")
file(WRITE "${OUT}/backend_config.json" "${config}")

function(game_args tag frames input out)
  set(args --headless --seed 1 --frames ${frames} --data-dir "${OUT}/data" --trace "${OUT}/trace-${tag}.jsonl"
           --ads watch --advert-seconds 1 --backend-config "${OUT}/backend_config.json")
  if(input)
    list(APPEND args --input "${input}")
  endif()
  set(${out} "${args}" PARENT_SCOPE)
endfunction()

function(run_game tag frames input)
  game_args(${tag} ${frames} "${input}" args)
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

# "1,234" -> "1234"; the backend's 8.0 and 0.50 -> 8 and 0.5, as the game shows them.
function(plain_amount text out)
  string(REPLACE "," "" text "${text}")
  if(text MATCHES "\\.")
    string(REGEX REPLACE "0+$" "" text "${text}")
    string(REGEX REPLACE "\\.$" "" text "${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The coins and money the game showed when the run ended.
function(shown_balances tag coins_out money_out)
  file(STRINGS "${OUT}/log-${tag}.txt" shown REGEX "balances shown: coins [0-9,]+, money \\$[0-9.,]+")
  if(NOT shown MATCHES "coins ([0-9,]+), money \\$([0-9.,]+)")
    message(FATAL_ERROR "the ${tag} run did not log the balances it showed; see ${OUT}/log-${tag}.txt")
  endif()
  set(money "${CMAKE_MATCH_2}")
  plain_amount("${CMAKE_MATCH_1}" coins)
  plain_amount("${money}" money)
  set(${coins_out} "${coins}" PARENT_SCOPE)
  set(${money_out} "${money}" PARENT_SCOPE)
endfunction()

# The balance the backend's login reply carried.
function(login_balances tag coins_out money_out)
  file(STRINGS "${OUT}/log-${tag}.txt" login REGEX "\"balance\":{\"chips\":[0-9.]+,\"money\":[0-9.]+}" LIMIT_COUNT 1)
  if(NOT login MATCHES "\"balance\":{\"chips\":([0-9.]+),\"money\":([0-9.]+)}")
    message(FATAL_ERROR "the ${tag} run's login reply carried no balance; see ${OUT}/log-${tag}.txt")
  endif()
  set(money "${CMAKE_MATCH_2}")
  plain_amount("${CMAKE_MATCH_1}" coins)
  plain_amount("${money}" money)
  set(${coins_out} "${coins}" PARENT_SCOPE)
  set(${money_out} "${money}" PARENT_SCOPE)
endfunction()

shown_balances(lucky shown_coins shown_money)
run_game(login 60 "")
login_balances(login backend_coins backend_money)
if(NOT backend_coins STREQUAL shown_coins OR NOT backend_money STREQUAL shown_money)
  message(FATAL_ERROR "the game showed ${shown_coins} coins and $${shown_money}, "
                      "the backend holds ${backend_coins} coins and $${backend_money}")
endif()
if(shown_money STREQUAL "0")
  message(FATAL_ERROR "no money was won on either wheel; the prizes did not arrive")
endif()
message(STATUS "wheel prizes: free, advert and lucky-free spins credited once each; backend holds ${backend_coins} coins and $${backend_money}")

# 5. Redeem, with the cash-out page in the browser while the game keeps
# serving. 10006 OpenCashOut_Coin, 10017 ShowNotice (a refused card).
game_args(redeem 160 "${REDEEM_INPUT}" args)
execute_process(
  COMMAND bash "${BROWSER_TEST}" --game "${BROWSER_WORK}" "${OUT}" "${OUT}/data" ${CASH_ID} ${CASH_PRICE} "${PAYOUT_ADDRESS}"
          -- "${GAME}" ${args} --keep-serving 120
  RESULT_VARIABLE rc OUTPUT_VARIABLE browser_out ERROR_VARIABLE browser_err TIMEOUT 240)
file(WRITE "${OUT}/browser.txt" "${browser_out}${browser_err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the cash-out page in the browser failed (${rc}); game log ${OUT}/log-redeem.txt:\n"
                      "${browser_out}${browser_err}")
endif()
if(NOT browser_out MATCHES "page balance after: coins ([0-9,]+), money \\$([0-9.,]+)")
  message(FATAL_ERROR "the browser test did not report the page's balance:\n${browser_out}")
endif()
set(page_money "${CMAKE_MATCH_2}")
plain_amount("${CMAKE_MATCH_1}" page_coins)
plain_amount("${page_money}" page_money)
read_trace(redeem steps)
expect_in_order(redeem "${steps}" "uicmd:10006")
if("uicmd:10017" IN_LIST steps)
  message(FATAL_ERROR "a notice showed in the redeem run (a card refused?); see ${OUT}/trace-redeem.jsonl")
endif()

# 6. The withdrawal in the history, then the album, the menu and settings.
# 10058 OpenTransactionPanel (14: its "/api/withdraw/history" reply),
# 10039 OpenFruitPanel, 10060 OpenMenu, 10059 OpenSettingPanel.
run_game(history 500 "${HISTORY_INPUT}" --screenshot "180:${OUT}/history.png")
login_balances(history backend_coins backend_money)
shown_balances(history shown_coins shown_money)
if(NOT backend_coins STREQUAL page_coins OR NOT backend_money STREQUAL page_money OR
   NOT shown_coins STREQUAL page_coins OR NOT shown_money STREQUAL page_money)
  message(FATAL_ERROR "after the withdrawal the page showed ${page_coins} coins and $${page_money}, the backend's login "
                      "${backend_coins} coins and $${backend_money}, the game ${shown_coins} coins and $${shown_money}")
endif()
read_trace(history steps)
expect_in_order(history "${steps}"
  "uicmd:10006;uicmd:10058;request:/api/withdraw/history;reply:14:0;uicmd:10039;uicmd:10060;uicmd:10059")
file(STRINGS "${OUT}/log-history.txt" listed REGEX "\\[info\\] history {.*}$")
list(LENGTH listed count)
if(NOT count EQUAL 1 OR NOT listed MATCHES "\\[info\\] history ({.*})$")
  message(FATAL_ERROR "the history run logged ${count} history replies; see ${OUT}/log-history.txt")
endif()
set(reply "${CMAKE_MATCH_1}")
string(JSON records LENGTH "${reply}" data)
string(JSON record GET "${reply}" data 0)
string(JSON record_cash GET "${record}" cash_id)
string(JSON record_address GET "${record}" address)
string(JSON record_name GET "${record}" name)
string(JSON record_status GET "${record}" status)
string(JSON record_out GET "${record}" out_amount)
plain_amount("${record_out}" record_out)
if(NOT records EQUAL 1 OR NOT record_cash EQUAL CASH_ID OR NOT record_address STREQUAL PAYOUT_ADDRESS OR
   NOT record_name STREQUAL CASH_NAME OR NOT record_status EQUAL 1 OR NOT record_out STREQUAL CASH_PRICE)
  message(FATAL_ERROR "the history does not list the withdrawal just made (one waiting ${CASH_NAME} to "
                      "${PAYOUT_ADDRESS}): ${reply}")
endif()
file(READ "${OUT}/data/preferences.json" prefs)
string(JSON sound ERROR_VARIABLE no_sound GET "${prefs}" entries Vexel_AudioSwitch value)
if(no_sound OR NOT sound MATCHES "^0")
  message(FATAL_ERROR "the sound switch pressed in settings was not stored off: ${prefs}")
endif()
message(STATUS "cash-out: the page showed the game's balance; ${CASH_NAME} withdrawn there and listed in the game's "
               "history; the backend and the game then hold ${page_coins} coins and $${page_money}")
