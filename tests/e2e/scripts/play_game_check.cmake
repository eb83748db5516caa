# cmake -DGAME=... -DINPUT=... -DOUT=... -P play_game_check.cmake
#
# Runs the scripted game twice and checks:
#  - both runs exit 0 and write byte-identical traces and screenshots;
#  - every trace line is a JSON object with a whole-number "frame" that never
#    goes back;
#  - the first level chunk's "load" line comes before any board event;
#  - at least 30 shots land, and each "shot" line is followed by the create
#    event of that cell with that type;
#  - every "uicmd" line names its command, and an OpenTurnTable (10036) is
#    always followed by its CloseTurntablePanel (10061);
#  - the screenshots are 1080 x 1920 PNGs.
cmake_minimum_required(VERSION 3.25)

set(FRAMES 5010)
# Before the first shot (tutorial hand), during the first aim (it bounces off
# the left wall), and just after a pop that drops five bubbles. Each time a
# shot wins the wheel, the script closes it with its close button once that
# shows (the rating prompt of the fifth close would be answered "later").
set(SHOTS 30 90 1682)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

function(run_game tag)
  set(args --headless --offline --seed 7 --frames ${FRAMES} --input "${INPUT}"
           --data-dir "${OUT}/data-${tag}" --trace "${OUT}/trace-${tag}.jsonl")
  foreach(f ${SHOTS})
    list(APPEND args --screenshot "${f}:${OUT}/shot-${tag}-${f}.png")
  endforeach()
  execute_process(COMMAND "${GAME}" ${args} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_FILE "${OUT}/log-${tag}.txt")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${tag} exited with ${rc}; see ${OUT}/log-${tag}.txt")
  endif()
endfunction()

run_game(a)
run_game(b)

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/trace-a.jsonl" "${OUT}/trace-b.jsonl"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the two runs wrote different traces")
endif()
foreach(f ${SHOTS})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/shot-a-${f}.png" "${OUT}/shot-b-${f}.png"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "the screenshots of frame ${f} differ between the runs")
  endif()
  file(READ "${OUT}/shot-a-${f}.png" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 size)
  if(NOT size STREQUAL "0000043800000780")
    message(FATAL_ERROR "the screenshot of frame ${f} is not 1080 x 1920 (IHDR ${size})")
  endif()
endforeach()

file(STRINGS "${OUT}/trace-a.jsonl" lines)
set(last_frame -1)
set(shots 0)
set(expect_create "")
set(seen_load FALSE)
set(open_turntable FALSE)
set(n 0)
foreach(line IN LISTS lines)
  math(EXPR n "${n} + 1")
  string(JSON frame ERROR_VARIABLE err GET "${line}" frame)
  if(err OR NOT frame MATCHES "^[0-9]+$")
    message(FATAL_ERROR "line ${n} has no whole-number frame: ${line}")
  endif()
  if(frame LESS last_frame)
    message(FATAL_ERROR "line ${n} goes back in time: ${line}")
  endif()
  set(last_frame ${frame})

  string(JSON event ERROR_VARIABLE no_event GET "${line}" event)
  if(NOT expect_create STREQUAL "")
    string(JSON id ERROR_VARIABLE e1 GET "${line}" id)
    string(JSON type ERROR_VARIABLE e2 GET "${line}" type)
    if(NOT event STREQUAL "create" OR NOT "${id}:${type}" STREQUAL "${expect_create}")
      message(FATAL_ERROR "line ${n}: the shot ${expect_create} is not followed by its create: ${line}")
    endif()
    set(expect_create "")
  endif()
  if(no_event)
    string(JSON shot ERROR_VARIABLE no_shot GET "${line}" shot)
    string(JSON load ERROR_VARIABLE no_load GET "${line}" load)
    string(JSON cmd ERROR_VARIABLE no_cmd GET "${line}" uicmd)
    if(NOT no_load)
      set(seen_load TRUE)
      string(JSON level GET "${line}" load level)
      string(JSON props_type TYPE "${line}" load props)
      if(NOT level MATCHES "^[0-9]+$" OR NOT props_type STREQUAL "ARRAY")
        message(FATAL_ERROR "line ${n}: a load line needs a level and a props list: ${line}")
      endif()
    elseif(NOT no_shot)
      math(EXPR shots "${shots} + 1")
      string(JSON x GET "${line}" shot x)
      string(JSON y GET "${line}" shot y)
      string(JSON type GET "${line}" shot type)
      set(expect_create "${x}*${y}:${type}")
    elseif(NOT no_cmd)
      string(JSON name ERROR_VARIABLE no_name GET "${line}" name)
      if(no_name OR name STREQUAL "")
        message(FATAL_ERROR "line ${n}: a UI command without its name: ${line}")
      endif()
      if(cmd EQUAL 10036)
        set(open_turntable TRUE)
      elseif(cmd EQUAL 10061)
        set(open_turntable FALSE)
      endif()
    else()
      message(FATAL_ERROR "line ${n} is neither an event, a load, a shot nor a UI command: ${line}")
    endif()
  elseif(NOT seen_load)
    message(FATAL_ERROR "line ${n}: a board event before the first chunk's load line: ${line}")
  endif()
endforeach()

if(shots LESS 30)
  message(FATAL_ERROR "only ${shots} shots landed; the script aims 41")
endif()
if(open_turntable)
  message(FATAL_ERROR "the turntable was offered and never closed")
endif()
message(STATUS "${shots} shots landed over ${n} trace lines; both runs identical")
