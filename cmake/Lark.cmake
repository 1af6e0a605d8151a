# Shared build settings and helpers for every target of the project.

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A g++ option; clang (used for the fuzz build) has none.
  add_compile_options(-fno-lifetime-dse)
endif()

if(LARK_SANITIZE AND LARK_TSAN)
  message(FATAL_ERROR "LARK_SANITIZE and LARK_TSAN cannot be combined")
endif()
if(LARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(LARK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LARK_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  # Coverage for libFuzzer in every library; only fuzz targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LARK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Environment every test runs with: sanitizers halt on the first report, and GL
# runs headless on Mesa's software renderer as a strict ES 2.0 context, on the
# calling thread: its rasterizer threads still winding down at exit crash
# LeakSanitizer's thread tracer when the process ends quickly.
set(LARK_TEST_ENV
  "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-system.supp:print_suppressions=0"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"
  "MESA_GLES_VERSION_OVERRIDE=2.0"
  "EGL_PLATFORM=surfaceless"
  "LP_NUM_THREADS=0"
  "LARK_TEST_DATA=${PROJECT_SOURCE_DIR}")

# lark_executable(name SOURCES ... LIBS ...)
# Every program links the engine's global allocation operators, so all of its
# memory comes from one allocator family.
function(lark_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kesto_alloc ${ARG_LIBS})
endfunction()

find_package(benchmark REQUIRED)

# lark_benchmark(name SOURCES ... LIBS ...)
# A Google Benchmark program. Every build compiles it so it never rots; only
# scripts/bench.sh runs it (on a Release build), and CTest never sees it:
# benchmarks print figures, they pass or fail nothing. The library's main is
# linked in; a program with its own main (BENCHMARK_MAIN) keeps that one.
function(lark_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  lark_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY LARK_BENCHMARKS ${name})
endfunction()

if(LARK_TSAN)
  # The thread tests that a ThreadSanitizer build runs; see lark_gtest's TSAN flag.
  add_custom_target(tsan_tests)
endif()

# lark_gtest(name [TSAN] SOURCES ... LIBS ...)
# One GoogleTest binary per library; each test case becomes a CTest entry.
# TSAN marks a binary whose threaded cases also run under ThreadSanitizer;
# a ThreadSanitizer build registers only those.
function(lark_gtest name)
  cmake_parse_arguments(ARG "TSAN" "" "SOURCES;LIBS" ${ARGN})
  if(LARK_TSAN AND NOT ARG_TSAN)
    return()
  endif()
  lark_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300)
  # The environment is set after discovery, from a file ctest reads after the
  # discovered tests: passed through discovery, a list-valued property keeps
  # only its first entry.
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${env_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${LARK_TEST_ENV}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
  if(LARK_TSAN)
    add_dependencies(tsan_tests ${name})
  endif()
endfunction()
