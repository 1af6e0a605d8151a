# Runs the program headless with no server at --server (port 1 of the
# loopback takes no connection) and checks that it says so in exactly one
# line, with --verbose and without.
# cmake -DEXE=... -DUSER=... -P CheckOfflineLine.cmake
cmake_minimum_required(VERSION 3.16)
set(url "https://127.0.0.1:1")
foreach(verbose "" "--verbose")
  file(REMOVE_RECURSE "${USER}")
  execute_process(
    COMMAND "${EXE}" --headless --country GB --frames 30 --size 32x24 --user-dir "${USER}" --server "${url}" ${verbose}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "larkhollow ${verbose} failed (${result}):\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "larkhollow: playing offline: no server at [^\n]*" lines "${err}")
  if(NOT lines STREQUAL "larkhollow: playing offline: no server at ${url}")
    message(FATAL_ERROR "not one offline line (${verbose}): ${lines}\n${out}\n${err}")
  endif()
endforeach()
