# A headless run from a new user folder on a winter day of the demo season
# table, long enough to reach the demo town: the town plays a track of its
# winter music group (the verbose log names the pick) and the WAVE file of
# --audio-out holds sound.
# cmake -DEXE=... -DWORK=... -DDATA=... -P CheckTownMusic.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# 2027-01-15: inside the demo table's winter season.
execute_process(
  COMMAND "${EXE}" --headless --country GB --size 320x240 --draw-every 60 --frames 600 --start-time 1800000000000 --verbose
          --audio-out "${WORK}/town.wav" --user-dir "${WORK}/user" --data "${DATA}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the run failed (${result}):\n${out}\n${err}")
endif()
if(NOT err MATCHES "Sound group [0-9]+ \\(type 0\\) plays music_town_winter(_2)?\\.mpc")
  message(FATAL_ERROR "no track of the town's winter music group played:\n${err}")
endif()
set(FILE "${WORK}/town.wav")
set(MIN_TENTHS 90)
set(SOUND 1)
include(${CMAKE_CURRENT_LIST_DIR}/CheckAudioOut.cmake)
