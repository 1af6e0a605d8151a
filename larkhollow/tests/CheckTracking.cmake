# Runs the program twice over a new user folder and checks the tracking
# client's files (the time data, the session, the markers, the pending
# errors, the device description) and the launch each run logged; a damaged
# batch store met by the second run ends as an error event in "w_ev.dat".
# A third run on its own folder writes the library log "QADEBUG.txt" asks for.
# cmake -DEXE=... -DUSER=... -P CheckTracking.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${USER}")
# The second run ends as the system ends an application.
file(WRITE "${USER}-terminate.txt" "3 terminate\n")
set(args1 --frames 3)
set(args2 --frames 6 --input "${USER}-terminate.txt")
set(folder "${USER}/documents")
foreach(run 1 2)
  if(run EQUAL 2)
    file(WRITE "${folder}/tracking_batchable_events" "")
  endif()
  execute_process(
    COMMAND "${EXE}" --headless --country GB ${args${run}} --size 32x24 --user-dir "${USER}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "run ${run} failed (${result}):\n${out}\n${err}")
  endif()
  set(out${run} "${out}")
endforeach()
if(EXISTS "${folder}/tracking_batchable_events.tmp")
  message(FATAL_ERROR "a batch store was left half saved")
endif()
if(NOT out1 MATCHES "tracking session 1, launch type 100002, crash detection 100006\n")
  message(FATAL_ERROR "the first run is not a clean first launch:\n${out1}")
endif()
# The first run's last frame was an orderly end: its pause was stored.
if(NOT out2 MATCHES "tracking session 2, launch type 100003, crash detection 100006\n")
  message(FATAL_ERROR "the second run is not a launch in the same boot after a clean end:\n${out2}")
endif()
set(folder "${USER}/documents")
# The pending errors file holds a count of 0.
foreach(pair "aux_file_data.dat:28" "ses_info.dat:12" "tracking_markers.dat:21" "error_events.dat:4")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 size)
  if(NOT EXISTS "${folder}/${name}")
    message(FATAL_ERROR "${name} is not in the user folder ${folder}")
  endif()
  file(SIZE "${folder}/${name}" found)
  if(NOT found EQUAL size)
    message(FATAL_ERROR "${name} holds ${found} bytes, not ${size}")
  endif()
endforeach()
# The event file is opened in the user folder at start-up.
if(NOT EXISTS "${folder}/w_ev.dat")
  message(FATAL_ERROR "w_ev.dat is not in the user folder ${folder}")
endif()
# The first start sent the device's description and kept it: six lines.
file(STRINGS "${folder}/user_data.dat" device)
list(LENGTH device lines)
if(NOT lines EQUAL 6)
  message(FATAL_ERROR "user_data.dat holds ${lines} lines, not the six of the device's description")
endif()
list(GET device 0 carrier)
list(GET device 3 revision)
if(NOT carrier STREQUAL "0" OR NOT revision STREQUAL "792")
  message(FATAL_ERROR "user_data.dat does not hold the device's description: ${device}")
endif()
# The session number (little-endian) is 2.
file(READ "${folder}/ses_info.dat" session HEX LIMIT 4)
if(NOT session STREQUAL "02000000")
  message(FATAL_ERROR "ses_info.dat starts with ${session}, not session 2")
endif()
# The application's end paused the client: the pause marker is stored.
file(READ "${folder}/tracking_markers.dat" paused HEX OFFSET 4 LIMIT 1)
if(NOT paused STREQUAL "01")
  message(FATAL_ERROR "the pause marker is ${paused} after the application's end")
endif()
# The game time the send cycle advances at every update step was kept.
file(READ "${folder}/tracking_markers.dat" gameTime HEX OFFSET 5 LIMIT 4)
if(gameTime STREQUAL "00000000")
  message(FATAL_ERROR "no update step reached the tracking client: its game time is 0")
endif()
# The damaged store was reported (57250, "EC") and removed; the error
# waited in an aggregate until the game's configuration came, which wrote it
# as an error event.
if(EXISTS "${folder}/tracking_batchable_events")
  message(FATAL_ERROR "the damaged batch store was left")
endif()
# The record's texts follow each other with a field's tag byte after each.
file(STRINGS "${folder}/w_ev.dat" written LENGTH_MINIMUM 2 REGEX "^(57250|EC).?$")
if(NOT written MATCHES "^57250.?;EC.?$")
  message(FATAL_ERROR "w_ev.dat holds no error event of the damaged store: ${written}")
endif()

# A third run over its own folder, whose "QADEBUG.txt" asks for the library
# log in "ovot_log.txt".
file(REMOVE_RECURSE "${USER}-log")
file(WRITE "${USER}-log/documents/QADEBUG.txt" "{\"OVOT\":{\"LOG\":1}}")
execute_process(
  COMMAND "${EXE}" --headless --country GB --frames 3 --size 32x24 --user-dir "${USER}-log"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the logging run failed (${result}):\n${out}\n${err}")
endif()
# The log holds the session's header, which names no hardware address.
file(READ "${USER}-log/documents/ovot_log.txt" log)
if(NOT log MATCHES "\n{\"log_lib\":\"OVOT\",\"log_level\":2,\"Type\":0,\"TimeStamp\":[0-9]+,\"GAME_VERSION\"[^\n]*\"UDID\":\"[-0-9A-F]+\",\"OVOT_REVISION\":\"792\"")
  message(FATAL_ERROR "ovot_log.txt holds no session header:\n${log}")
endif()
# The start's reachability is the probe's: its first call answers what was
# known (nothing yet, so offline) while the query runs on its own thread.
if(NOT log MATCHES "^{\"log_lib\":\"OVOT\",\"log_level\":2,\"Type\":12,\"TimeStamp\":[0-9]+,\"Details\":\"\\[TM\\] OVOT is OFFLINE.\"}")
  message(FATAL_ERROR "ovot_log.txt does not begin with the probe's first answer:\n${log}")
endif()
if(log MATCHES "\"MAC\"")
  message(FATAL_ERROR "ovot_log.txt names a hardware address:\n${log}")
endif()
