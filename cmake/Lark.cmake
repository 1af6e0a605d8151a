# Shared build settings and helpers for every target of the project.

# One warning set for all of the project's code. Warnings are errors in the
# unoptimized builds every change is tested with (Debug, the sanitizer and
# thread builds), so a warning never lands; optimized builds keep them as
# warnings, because g++ 12's optimizer-driven checks (-Wrestrict and the like)
# report false positives inside the standard library at -O3.
# LARK_WERROR=OFF to try another compiler version.
option(LARK_WERROR "Treat g++ warnings as errors in Debug builds" ON)
add_compile_options(-Wall -Wextra -Wshadow -Wformat=2 -Wimplicit-fallthrough
                    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor> $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
if(LARK_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<CONFIG:Debug>:-Werror>)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A g++ option; clang (used for the fuzz build) has none.
  add_compile_options(-fno-lifetime-dse)
  # g++ collects its own garbage from 128 MB of heap on; the large
  # sanitizer compiles here spent up to a tenth of their time in it
  # (-ftime-report). From 512 MB on, about a third of that is left, for a
  # quarter more memory at the largest compile's peak (1.6 GB).
  option(LARK_GCC_HEAP "Let g++ grow its heap to 512 MB before collecting garbage" ON)
  if(LARK_GCC_HEAP)
    add_compile_options(--param=ggc-min-heapsize=524288)
  endif()
endif()

# lld links the large sanitizer test binaries in under half the time of the
# default linker; used where the machine has it.
find_program(LARK_LLD ld.lld)
if(LARK_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# In optimized builds each function and object has a section of its own, so
# that the program's link (larkhollow/CMakeLists.txt) drops the ones nothing
# reaches: fewer of its code pages are resident.
add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>)

if(LARK_SANITIZE AND LARK_TSAN)
  message(FATAL_ERROR "LARK_SANITIZE and LARK_TSAN cannot be combined")
endif()
if(LARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # The sanitizers' descriptors of globals and types are pointers: a
  # position-independent program has three million relocations for the loader
  # to apply, in pages it then owns, at each of the test runs' many starts
  # (a twelfth of a short run's CPU). Linked at a fixed address it has
  # none; the shipped builds stay position-independent.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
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
# runs headless on Mesa's software renderer as a strict ES 2.0 context,
# rasterizing on the calling thread: its rasterizer threads still winding down
# at exit crashed LeakSanitizer's thread tracer when the process ended quickly.
# The sanitizer runtime of g++ 12 takes a dynamic TLS block whose start lies 16
# bytes into a page for one with an old glibc header and reads a bogus range
# from it, so the leak check's tracer crashes at exit depending on where malloc
# put the block (a path's length is enough to move it): intercept_tls_get_addr=0
# stops that reading.
# In the sanitizer build Mesa keeps the shaders it compiles in a folder of the
# build tree, so the many program starts (a kill test's restarts) compile each
# shader once, not at every start: a sixth to a quarter of a short run's CPU.
# Its writer thread, turned off with the rasterizer's before that reading was
# found, has not upset the leak check since (90 short runs on cold and warm
# caches, a whole test run). The thread build keeps it off: Mesa's own locks
# are invisible to ThreadSanitizer.
if(LARK_SANITIZE)
  set(LARK_TEST_SHADER_CACHE "MESA_SHADER_CACHE_DISABLE=false"
      "MESA_SHADER_CACHE_DIR=${PROJECT_BINARY_DIR}/mesa-shader-cache")
else()
  set(LARK_TEST_SHADER_CACHE "MESA_SHADER_CACHE_DISABLE=true")
endif()
# The unit tests run with AddressSanitizer's quarantine off, so freed memory is
# handed out again at once as by the plain allocator: a test or a cache that
# works only because a freed address stays unused fails there (a use of freed
# memory before its reuse is still reported). The program runs keep the
# quarantine, which reports a use of memory freed long before.
set(LARK_ASAN_OPTIONS "halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0")
set(LARK_TEST_ENV_COMMON
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-system.supp:print_suppressions=0"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan-system.supp"
  "MESA_GLES_VERSION_OVERRIDE=2.0"
  "EGL_PLATFORM=surfaceless"
  "LP_NUM_THREADS=0"
  ${LARK_TEST_SHADER_CACHE}
  "LARK_TEST_DATA=${PROJECT_SOURCE_DIR}")
set(LARK_TEST_ENV "ASAN_OPTIONS=${LARK_ASAN_OPTIONS}" ${LARK_TEST_ENV_COMMON})
set(LARK_UNIT_TEST_ENV "ASAN_OPTIONS=${LARK_ASAN_OPTIONS}:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
    ${LARK_TEST_ENV_COMMON})

# The dependency graph: cmake/layers.txt, one line per target, lowest first
# (its header says how to read and extend it). Every target of the project is
# made with lark_library, lark_executable or lark_gtest, which give it an
# include directory of its own: a tree of links under the build folder that
# mirrors the project root for exactly the folders the graph lets the target
# see. Includes stay written from the root ("master_libs/Kesto/core/String.h"),
# and one into a folder the target may not use fails to compile.
set(LARK_LAYERS_FILE ${PROJECT_SOURCE_DIR}/cmake/layers.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LARK_LAYERS_FILE})
set(LARK_LAYERS)
file(STRINGS ${LARK_LAYERS_FILE} lark_layer_lines)
foreach(line IN LISTS lark_layer_lines)
  string(REGEX REPLACE "#.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(POP_FRONT words layer folder)
  set(deps)
  set(test_deps)
  set(in_tests FALSE)
  foreach(word IN LISTS words)
    if(word STREQUAL "tests:")
      set(in_tests TRUE)
    elseif(in_tests)
      list(APPEND test_deps ${word})
    elseif(NOT DEFINED LARK_LAYER_FOLDER_${word})
      message(FATAL_ERROR "cmake/layers.txt: ${layer} depends on ${word}, which is not listed above it")
    else()
      list(APPEND deps ${word})
    endif()
  endforeach()
  set(LARK_LAYER_FOLDER_${layer} ${folder})
  set(LARK_LAYER_DEPS_${layer} ${deps})
  set(LARK_LAYER_TEST_DEPS_${layer} ${test_deps})
  list(APPEND LARK_LAYERS ${layer})
endforeach()

# Sets `out` to `layers` and everything they depend on, transitively.
function(_lark_closure out)
  set(seen)
  set(work ${ARGN})
  while(work)
    list(POP_FRONT work layer)
    if(NOT layer IN_LIST seen)
      list(APPEND seen ${layer})
      list(APPEND work ${LARK_LAYER_DEPS_${layer}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# lark_target_includes(target)
# Gives `target` the include tree of the layer whose folder holds the current
# CMakeLists.txt (in a tests/ or bench/ folder: plus what that layer's tests use), and
# refuses a link to a layer the graph does not let it use.
function(lark_target_includes target)
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # The innermost folder holding this one owns it (a nested folder is a
  # lower layer of its own).
  set(owner)
  set(owner_length 0)
  foreach(layer IN LISTS LARK_LAYERS)
    set(folder ${LARK_LAYER_FOLDER_${layer}})
    string(LENGTH "${folder}" length)
    if((here STREQUAL folder OR here MATCHES "^${folder}/") AND length GREATER owner_length)
      set(owner ${layer})
      set(owner_length ${length})
    endif()
  endforeach()
  if(NOT owner)
    message(FATAL_ERROR "${here}: no target of cmake/layers.txt has this folder")
  endif()
  set(roots ${owner})
  set(key ${owner})
  # Benchmarks (bench/) see what the layer's tests see.
  if("/${here}/" MATCHES "^/${LARK_LAYER_FOLDER_${owner}}/(.*/)?(tests|bench)/")
    list(APPEND roots ${LARK_LAYER_TEST_DEPS_${owner}})
    set(key ${owner}-tests)
  endif()
  _lark_closure(seen ${roots})

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  foreach(link IN LISTS links)
    if(DEFINED LARK_LAYER_FOLDER_${link} AND NOT link IN_LIST seen)
      message(FATAL_ERROR "${here}: ${target} links ${link}, which cmake/layers.txt does not let ${owner}"
                          " use")
    endif()
  endforeach()

  if(type STREQUAL "INTERFACE_LIBRARY")
    return()  # Compiles nothing: its users' trees hold its folder.
  endif()
  set(tree ${CMAKE_BINARY_DIR}/include-trees/${key})
  get_property(made GLOBAL PROPERTY LARK_TREE_${key})
  if(NOT made)
    # Links are only ever added: removing a tree would follow its links into
    # the sources. A folder dropped from the graph keeps its link until the
    # build folder is made again; scripts/check-includes.py still refuses it.
    set(folders)
    foreach(layer IN LISTS seen)
      list(APPEND folders ${LARK_LAYER_FOLDER_${layer}})
    endforeach()
    # Outer folders first; one inside a linked folder is reached through it.
    list(SORT folders)
    set(linked)
    foreach(folder IN LISTS folders)
      set(inside FALSE)
      foreach(outer IN LISTS linked)
        if(folder MATCHES "^${outer}/")
          set(inside TRUE)
        endif()
      endforeach()
      if(inside)
        continue()
      endif()
      list(APPEND linked ${folder})
      # An outer folder the target saw whole before is a link in the tree:
      # the link goes, never what it points at (the sources).
      set(part ${tree})
      string(REPLACE "/" ";" components "${folder}")
      list(REMOVE_AT components -1)
      foreach(component IN LISTS components)
        set(part ${part}/${component})
        if(IS_SYMLINK ${part})
          file(REMOVE ${part})
        endif()
      endforeach()
      get_filename_component(parent ${tree}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      if(NOT IS_SYMLINK ${tree}/${folder})
        # A folder that held links to inner folders before the target could
        # see the whole folder (its links are removed, not followed).
        if(IS_DIRECTORY ${tree}/${folder})
          file(REMOVE_RECURSE ${tree}/${folder})
        endif()
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${tree}/${folder} SYMBOLIC)
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY LARK_TREE_${key} TRUE)
  endif()
  target_include_directories(${target} PRIVATE ${tree})
endfunction()

# lark_library(name [OBJECT|INTERFACE] SOURCES ... [PUBLIC ...] [PRIVATE ...])
# A library of the layer whose folder holds the current CMakeLists.txt,
# linking PUBLIC and PRIVATE as target_link_libraries does (an INTERFACE
# library, header-only, links its PUBLIC list as its interface).
function(lark_library name)
  cmake_parse_arguments(ARG "OBJECT;INTERFACE" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
    lark_target_includes(${name})
    return()
  elseif(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  lark_target_includes(${name})
  set_property(GLOBAL APPEND PROPERTY LARK_UNITY_TARGETS ${name})
endfunction()

# lark_executable(name SOURCES ... LIBS ...)
# Every program links the engine's global allocation operators, so all of its
# memory comes from one allocator family.
function(lark_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kesto_alloc ${ARG_LIBS})
  lark_target_includes(${name})
  set_property(GLOBAL APPEND PROPERTY LARK_UNITY_TARGETS ${name})
endfunction()

# lark_fuzz_target(name SOURCES ... LIBS ...)
# A reader of outside content fed arbitrary bytes through
# LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize, when it has one). In the
# clang fuzz build (LARK_FUZZ) a libFuzzer program; in the sanitizer test
# build (LARK_FUZZ_REPLAY) the same sources as objects of the seed-replay
# program lark_fuzz_replay (tools/fuzzreplay), which every test run uses to
# feed each target its seeds (scripts/fuzz-targets.txt). Either way `name` is
# a target, so target_compile_definitions works on it.
if(LARK_SANITIZE AND LARK_BUILD_TESTS AND NOT LARK_FUZZ)
  set(LARK_FUZZ_REPLAY ON)
else()
  set(LARK_FUZZ_REPLAY OFF)
endif()
function(lark_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(LARK_FUZZ)
    lark_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(LARK_FUZZ_REPLAY)
    # Each target's entry points get names of their own, so all of them link
    # into one program.
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_compile_definitions(${name} PRIVATE LLVMFuzzerTestOneInput=lark_fuzz_one_${name}
                                               LLVMFuzzerInitialize=lark_fuzz_init_${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    lark_target_includes(${name})
    set_property(GLOBAL APPEND PROPERTY LARK_FUZZ_REPLAY_TARGETS ${name})
    set_property(GLOBAL APPEND PROPERTY LARK_FUZZ_REPLAY_LIBS ${ARG_LIBS})
  endif()
endfunction()

find_package(benchmark REQUIRED)

# lark_benchmark(name SOURCES ... LIBS ...)
# A Google Benchmark program. Every build with LARK_BUILD_BENCHMARKS (the
# test builds) compiles it so it never rots; without it (scripts/run.sh) it is
# made only by the target `benchmarks`. Only scripts/bench.sh runs it (on a
# Release build), and CTest never sees it: benchmarks print figures, they pass
# or fail nothing. The library's main is linked in; a program with its own
# main (BENCHMARK_MAIN) keeps that one.
function(lark_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  lark_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  if(NOT LARK_BUILD_BENCHMARKS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  set_property(GLOBAL APPEND PROPERTY LARK_BENCHMARKS ${name})
endfunction()

if(LARK_TSAN)
  # The thread tests that a ThreadSanitizer build runs; see lark_gtest's TSAN flag.
  add_custom_target(tsan_tests)
elseif(LARK_BUILD_TESTS)
  # Every test binary but the program runs, labelled "unit" in ctest: the
  # quick set to build and run alone (`ctest -L unit`).
  add_custom_target(unit_tests)
endif()

# lark_test_sources(target)
# A target of test sources compiles them unoptimized (LARK_TEST_OPTIMIZE,
# -O0 unless given) over the precompiled GoogleTest header made with the
# same flags. Most of a sanitizer build's time is the optimizer on test code
# (the assertions' expansions); -O0 takes about a fifth off it there and a
# third off in a Release build, while the libraries under test keep the
# build's own optimization, and the sanitizers check unoptimized code as
# fully as optimized.
set(LARK_TEST_OPTIMIZE -O0 CACHE STRING "Optimization of the test sources (the libraries keep the build type's)")
# The flags of test sources beyond the build's: LARK_TEST_OPTIMIZE, and in the
# sanitizer build four UndefinedBehaviorSanitizer checks left out of the test
# sources' own code: those on pointers and references (null, alignment, the
# dynamic type of casts and member calls, pointer arithmetic's overflow).
# Together they cost two fifths of a large test object's compile, a quarter of
# its peak memory and half its size (the other checks, all kept, cost
# nothing measurable), and in a test source they mostly watch the test bodies'
# own use of fixtures. Every library and program source keeps every check
# (though an inline function of a header the linker takes from a test object
# runs that object's checks), AddressSanitizer stays on everywhere, and every
# test binary links the runtime and stops on a report. Its watch over the
# scopes of the test bodies' own locals (the assertions make a scope per
# check) is left out there too: an eighth of a large test object's compile,
# while the libraries keep it and heap and stack overflows are still caught.
set(LARK_TEST_COMPILE_OPTIONS ${LARK_TEST_OPTIMIZE})
if(LARK_SANITIZE)
  list(APPEND LARK_TEST_COMPILE_OPTIONS -fno-sanitize=null,alignment,vptr,pointer-overflow
       -fno-sanitize-address-use-after-scope)
endif()
function(lark_test_sources target)
  target_compile_options(${target} PRIVATE ${LARK_TEST_COMPILE_OPTIONS})
  # Made in the root CMakeLists.txt when tests are built.
  if(TARGET lark_gtest_pch)
    target_precompile_headers(${target} REUSE_FROM lark_gtest_pch)
  endif()
endfunction()

# lark_gtest(name [TSAN] [EACH_CASE] [PROGRAM] [COST c] [TIMEOUT s] SOURCES ... LIBS ...)
# One GoogleTest binary per library, run as one ctest entry: one process for
# all its cases, so its set-up (GL context, fonts, tables, fixtures) is paid
# once; a failing case names itself in the output ("[  FAILED  ] Suite.Case"),
# a crash or a hang follows its "[ RUN      ]" line. EACH_CASE makes each case
# an entry of its own, for binaries whose cases each run the whole program in
# the process (a unit binary grown long could be split likewise, or by suite).
# COST orders the entries (ctest starts the higher first); TIMEOUT is each
# one's time-out in seconds (300 unless given): three times its cost on 2
# busy cores or more. PROGRAM marks a binary that runs the program (labelled
# "program"); the others are labelled "unit" and make up `unit_tests`. TSAN
# marks a binary whose threaded cases also run under ThreadSanitizer; a
# ThreadSanitizer build registers only those.
function(lark_gtest name)
  cmake_parse_arguments(ARG "TSAN;EACH_CASE;PROGRAM" "COST;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(LARK_TSAN AND NOT ARG_TSAN)
    return()
  endif()
  lark_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  lark_test_sources(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  set(env ${LARK_TEST_ENV})
  if(LARK_TSAN)
    add_dependencies(tsan_tests ${name})
  elseif(ARG_PROGRAM)
    list(APPEND properties LABELS program)
  else()
    list(APPEND properties LABELS unit)
    add_dependencies(unit_tests ${name})
    set(env ${LARK_UNIT_TEST_ENV})
  endif()

  if(ARG_EACH_CASE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ${properties})
    # The environment is set after discovery, from a file ctest reads after the
    # discovered tests: passed through discovery, a list-valued property keeps
    # only its first entry.
    set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE "${env_file}"
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
    return()
  endif()

  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" ${properties})
endfunction()

# Unity builds: each target compiles its C++ sources a few at a time, in
# files that include them (cmake/unity.py decides which sources may share one
# and writes them under unity/ in the build folder). Most of a compile here is
# the same headers and their inline code; a group pays for them once. Called
# once, after every target is made (the root CMakeLists.txt).
option(LARK_UNITY "Compile each target's sources in groups (cmake/unity.py)" ON)
function(lark_unity_builds)
  if(NOT LARK_UNITY)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_property(targets GLOBAL PROPERTY LARK_UNITY_TARGETS)
  set(manifest "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
      # Sources the build makes do not exist yet; they compile alone.
      if(path MATCHES "^${PROJECT_SOURCE_DIR}/" AND NOT path MATCHES "^${PROJECT_BINARY_DIR}/" AND EXISTS "${path}")
        string(APPEND manifest "${target}\t${path}\n")
      endif()
    endforeach()
  endforeach()
  set(out ${PROJECT_BINARY_DIR}/unity)
  file(WRITE ${out}/manifest.txt "${manifest}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity.py ${out}/manifest.txt ${out}
                          ${out}/groups.cmake
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cmake/unity.py could not group the sources")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/cmake/unity.py)
  include(${out}/groups.cmake)
  foreach(target IN LISTS targets)
    if(NOT LARK_UNITY_${target})
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(kept)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        list(APPEND kept "${source}")
      else()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
        list(APPEND kept "${path}")
      endif()
    endforeach()
    string(REPLACE "|" ";" groups "${LARK_UNITY_${target}}")
    foreach(group IN LISTS groups)
      string(REPLACE "," ";" members "${group}")
      list(POP_FRONT members unity_file)
      # Its sources by paths relative to it: every checkout compiles the same
      # text, and the compiler cache serves them all. Written only when it
      # changes, so nothing rebuilds for nothing.
      get_filename_component(unity_dir ${unity_file} DIRECTORY)
      set(text "// The sources of one compile of ${target} (cmake/unity.py).\n")
      foreach(member IN LISTS members)
        file(RELATIVE_PATH relative ${unity_dir} ${member})
        string(APPEND text "#include \"${relative}\"\n")
      endforeach()
      file(CONFIGURE OUTPUT ${unity_file} CONTENT "${text}" @ONLY)
      list(REMOVE_ITEM kept ${members})
      list(APPEND kept ${unity_file})
      # g++ holds a type of an included source to the rules of a header's: a
      # test fixture using its file's anonymous namespace is fine in a source.
      set_source_files_properties(${unity_file} TARGET_DIRECTORY ${target} PROPERTIES
                                  COMPILE_OPTIONS -Wno-subobject-linkage)
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  endforeach()
endfunction()
