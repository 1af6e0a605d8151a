# A headless run from a new user folder on a winter day of the demo season
# table, long enough to reach the demo town: the town plays a track of its
# winter music group (the verbose log names the pick) and the WAVE file of
# --audio-out holds sound. With LARKTOOL, the picked track is found in the
# mix by its decoded samples (larktool sound find), where a track the town
# never plays is not, and no sample of the mix is at full scale.
# cmake -DEXE=... -DWORK=... -DDATA=... [-DLARKTOOL=...] -P CheckTownMusic.cmake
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
if(NOT LARKTOOL)
  return()
endif()
string(REGEX MATCH "plays (music_town_winter(_2)?)\\.mpc" picked "${err}")
set(music ${CMAKE_MATCH_1})
execute_process(
  COMMAND "${LARKTOOL}" sound find "${FILE}" "${DATA}/music/${music}.mpc" "${DATA}/music/music_island.mpc"
  OUTPUT_VARIABLE found ERROR_VARIABLE why RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "larktool sound find failed (${result}): ${why}")
endif()
if(NOT found MATCHES " 0 samples at full scale")
  message(FATAL_ERROR "a sample of the mix at full scale:\n${found}")
endif()
# A sound in the mix correlates near 1 where it plays alone, lower under
# others; the island's track, which the town never plays, stays under the
# bar (the placeholders' tones are alike, so it is higher than a recording's).
foreach(name ${music} music_island)
  if(NOT found MATCHES "${name} +correlation ([0-9.]+)")
    message(FATAL_ERROR "no figure for ${name}:\n${found}")
  endif()
  set(value ${CMAKE_MATCH_1})
  if(name STREQUAL "music_island")
    if(value GREATER_EQUAL 0.6)
      message(FATAL_ERROR "music_island, which the town never plays, correlates ${value}:\n${found}")
    endif()
  elseif(value LESS 0.6)
    message(FATAL_ERROR "${name} is not found in the mix (best correlation ${value}):\n${found}")
  endif()
endforeach()
message(STATUS "${found}")
