# Two headless runs of one script from new user folders write the same WAVE
# file with --audio-out: the mix follows the session's virtual clock, a
# frame's worth of sound at each frame, whatever the machine's pace. The
# script buys and places a house, whose sound must be in the file.
# cmake -DEXE=... -DWORK=... -DDATA=... -DSCRIPT=... -DFRAMES=... -P CheckAudioReplay.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(run IN ITEMS a b)
  execute_process(
    COMMAND "${EXE}" --headless --country GB --size 960x640 --draw-every 30 --start-time 1800000000000 --frames ${FRAMES}
            --input "${SCRIPT}" --audio-out "${WORK}/${run}.wav" --user-dir "${WORK}/${run}" --data "${DATA}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "run ${run} failed (${result}):\n${out}\n${err}")
  endif()
  file(SHA256 "${WORK}/${run}.wav" hash_${run})
  file(SIZE "${WORK}/${run}.wav" size_${run})
endforeach()
# 48000 frames a second of 16-bit stereo after the 44-byte header, for every
# frame but the first: the game is made in the first, the mix starts at the next.
math(EXPR expected "(${FRAMES} - 1) * 48000 / 60 * 4 + 44")
if(NOT size_a EQUAL expected)
  message(FATAL_ERROR "${size_a} bytes for ${FRAMES} frames, not ${expected}")
endif()
if(NOT hash_a STREQUAL hash_b)
  message(FATAL_ERROR "the two runs wrote different sound (${size_a} and ${size_b} bytes)")
endif()
file(READ "${WORK}/a.wav" samples OFFSET 44 HEX)
if(samples MATCHES "^0*$")
  message(FATAL_ERROR "the runs played no sound")
endif()
