# Runs the program with --list-seams and compares the contracts it lists
# ("NAME real" or "NAME null", one a line) with the list kept in LIST: a
# part connected, or a null form added, shows as a difference to mend here.
# The run starts at START (ms) with the files of the folder TOLD (the intro
# story told, the day's reward collected at START). Without TOLD it starts
# on an empty user folder, a new player at the intro story's town, and only
# the contracts' names are compared (the intro makes fewer parts).
# cmake -DEXE=... -DLIST=... -DUSER=... -DDATA=... [-DTOLD=...] -DSTART=... -P CheckSeams.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${USER}")
if(DEFINED TOLD)
  file(COPY "${TOLD}/" DESTINATION "${USER}/documents")
endif()
execute_process(
  COMMAND "${EXE}" --list-seams --headless --country GB --size 960x640 --frames 900 --draw-every 1000 --start-time ${START} --user-dir "${USER}" --data "${DATA}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "larkhollow --list-seams failed (${result}):\n${out}\n${err}")
endif()
string(REGEX MATCHALL "[A-Za-z.]+ (real|null)\n" listed "${out}")
string(REPLACE "\n;" "\n" listed "${listed}")
file(READ "${LIST}" kept)
string(REGEX REPLACE "#[^\n]*\n" "" kept "${kept}")
if(listed STREQUAL "")
  message(FATAL_ERROR "larkhollow listed no contracts:\n${out}\n${err}")
endif()
if(NOT DEFINED TOLD)
  string(REGEX REPLACE " (real|null)\n" "\n" listed "${listed}")
  string(REGEX REPLACE " (real|null)\n" "\n" kept "${kept}")
endif()
if(NOT listed STREQUAL kept)
  string(REPLACE "\n" ";" listedLines "${listed}")
  string(REPLACE "\n" ";" keptLines "${kept}")
  set(report "")
  foreach(line IN LISTS listedLines)
    if(NOT line STREQUAL "" AND NOT line IN_LIST keptLines)
      string(APPEND report "  listed, not kept: ${line}\n")
    endif()
  endforeach()
  foreach(line IN LISTS keptLines)
    if(NOT line STREQUAL "" AND NOT line IN_LIST listedLines)
      string(APPEND report "  kept, not listed: ${line}\n")
    endif()
  endforeach()
  message(FATAL_ERROR "the program's contracts differ from ${LIST}:\n${report}")
endif()
