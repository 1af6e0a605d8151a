# Runs the program headless for a few frames with the shipped snsconfig.json
# and no server, and checks the log of the game's social-network manager,
# which serves the social library's queue one request at a time: of the
# game's four INIT requests the number phone book's (9: the composer
# stand-in is installed, the address book is the user folder's), Facebook's
# and Sina Weibo's are done, and the community network's (6) fails once as it
# cannot reach its server; the phone book, found logged in, is asked for its
# name, which it has not, and that empties the queue; the file itself was
# read. The queue's reports are --verbose lines: a second run without it
# shows none of them, and nothing saying a request is not implemented.
# cmake -DEXE=... -DUSER=... -P CheckSocialStart.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${USER}")
execute_process(
  COMMAND "${EXE}" --headless --country GB --frames 30 --size 32x24 --user-dir "${USER}"
  OUTPUT_VARIABLE quiet ERROR_VARIABLE quiet_err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "larkhollow failed (${result}):\n${quiet}\n${quiet_err}")
endif()
if("${quiet}${quiet_err}" MATCHES "snsmanager: SNS_REQUEST|implemented")
  message(FATAL_ERROR "a run without --verbose shows the social queue's reports:\n${quiet}\n${quiet_err}")
endif()
file(REMOVE_RECURSE "${USER}")
execute_process(
  COMMAND "${EXE}" --headless --country GB --frames 30 --size 32x24 --user-dir "${USER}" --verbose
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "larkhollow failed (${result}):\n${out}\n${err}")
endif()
if(out MATCHES "snsconfig.json does not parse")
  message(FATAL_ERROR "the shipped snsconfig.json was not read:\n${out}")
endif()
string(REGEX MATCHALL "snsmanager: SNS_REQUEST_TYPE_[A-Z_]+ of network [0-9]+ (failed: [^\n]*|done) \\([0-9]+ queued\\)"
       failed "${out}")
set(expected
  "snsmanager: SNS_REQUEST_TYPE_INIT of network 9 done (3 queued)"
  "snsmanager: SNS_REQUEST_TYPE_INIT of network 6 failed: OVLiveOVSocialLib:ERROR: Connection failed. (3 queued)"
  "snsmanager: SNS_REQUEST_TYPE_INIT of network 4 done (2 queued)"
  "snsmanager: SNS_REQUEST_TYPE_INIT of network 10 done (1 queued)"
  "snsmanager: SNS_REQUEST_TYPE_NAME of network 9 failed: ERROR:  does not support request or it hasn't been implemented yet: SNS_REQUEST_TYPE_NAME! (0 queued)")
if(NOT failed STREQUAL expected)
  message(FATAL_ERROR "the social queue's reports differ:\n  got: ${failed}\n  expected: ${expected}\n${out}")
endif()
