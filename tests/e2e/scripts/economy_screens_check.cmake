# cmake -DGAME=... -DINPUT=... -DPREFS=... -DOUT=... -P economy_screens_check.cmake
#
# countdown.png: frame 440 of a fresh player's game, four shots in: the ball
#   view shows 46 of 50 and the time to the next ball.
# prop_time.png: frame 1300 of a player who had 98 points: prop time started
#   with the first shot; the bar counts down and the bubbles carry dollars.
# The log must say that prop time started, with every bubble's dollar chance.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

function(shoot name frame prefs run)
  set(data "${OUT}/data-${name}-${run}")
  file(MAKE_DIRECTORY "${data}")
  if(prefs)
    file(COPY_FILE "${prefs}" "${data}/preferences.json")
  endif()
  math(EXPR frames "${frame} + 2")
  execute_process(COMMAND "${GAME}" --headless --offline --seed 7 --frames ${frames} --input "${INPUT}"
                          --data-dir "${data}" --screenshot "${frame}:${OUT}/${name}-${run}.png"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${name} run exited with ${rc}; see ${data}/vexel-bubbles.log")
  endif()
  file(READ "${OUT}/${name}-${run}.png" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 size)
  if(NOT size STREQUAL "0000043800000780")
    message(FATAL_ERROR "${name}-${run}.png is not 1080 x 1920 (IHDR ${size})")
  endif()
endfunction()

foreach(run a b)
  shoot(countdown 440 "" ${run})
  shoot(prop_time 1300 "${PREFS}" ${run})
endforeach()
foreach(name countdown prop_time)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}-a.png" "${OUT}/${name}-b.png"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "the two ${name} screenshots differ")
  endif()
endforeach()
file(READ "${OUT}/data-prop_time-a/vexel-bubbles.log" log)
string(FIND "${log}" "prop time starts; dollar chance 100%" at)
if(at EQUAL -1)
  message(FATAL_ERROR "prop time did not start in the prop_time run")
endif()
file(READ "${OUT}/data-countdown-a/vexel-bubbles.log" log)
string(FIND "${log}" "prop time starts" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "prop time started in the countdown run")
endif()
