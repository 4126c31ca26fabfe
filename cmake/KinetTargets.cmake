# Helpers that turn a folder of sources into a target, so adding a file never
# needs a CMake edit.

# kinet_unity(TARGET file...)
# Compiles the target's files in groups of up to eight, chosen so that no two
# files of a group declare the same file-level name (files marked
# SKIP_UNITY_BUILD_INCLUSION, or given compile options of their own, stay
# alone). Regrouped whenever a file changes.
function(kinet_unity target)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py 8 ${ARGN}
                  OUTPUT_VARIABLE groups COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" groups "${groups}")
  foreach(entry ${groups})
    string(REPLACE "|" ";" pair "${entry}")
    list(GET pair 0 file)
    list(GET pair 1 group)
    set_source_files_properties(${file} PROPERTIES UNITY_GROUP ${target}_${group})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A type in a file's anonymous namespace is fine; gcc only warns because
  # the grouped unit includes the file instead of compiling it as its own.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# kinet_subsystem(NAME [DEPS lib...] [PUBLIC_LIBS lib...] [EXCLUDE subfolder...])
# Builds every .cpp under src/NAME (recursively) into the static library
# kinet_NAME. DEPS are lower kinet subsystems; PUBLIC_LIBS outside libraries;
# EXCLUDE names subfolders that are libraries of their own (src/NAME/<sub>).
function(kinet_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${name}/${sub}/")
  endforeach()
  string(REPLACE "/" "_" target "kinet_${name}")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS} Threads::Threads)
    # The sanitizer build (the one CI makes from nothing) compiles the
    # engine's files in groups too: the checks make each unit slow to compile,
    # much of it spent on the same headers and templates again. Other builds
    # keep one unit per file, so an edit recompiles that file alone; in the
    # suite, clang_check still compiles every file on its own, so a file that
    # leans on an earlier file's includes fails there.
    if(KINET_SANITIZE)
      kinet_unity(${target} ${sources})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS} Threads::Threads)
  endif()
endfunction()

# kinet_test_tool(TARGET)
# The test tools (package builder, assembler) serve the tests: in the
# sanitizer build they are compiled as test code is, without the checks and
# line tables (two thirds of their compile time), but still optimised, since
# every package a test builds goes through them.
function(kinet_test_tool target)
  if(KINET_SANITIZE)
    target_compile_options(${target} PRIVATE -g0 -fno-sanitize=all)
  endif()
endfunction()

# kinet_test(NAME [SERIAL gtest-pattern...] [LONG gtest-pattern...] LIBS lib...)
# Builds every .cpp under tests/NAME (recursively) into kinet_NAME_tests and
# registers it with CTest as a few shards of its cases.
function(kinet_test name)
  cmake_parse_arguments(ARG "" "" "SERIAL;LONG;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "kinet_${name}_tests")
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # Most of a test file's compile time is the test framework's headers and
  # templates: its files compile in groups, after one precompiled header of
  # the framework and the standard headers tests use most, made once and
  # shared by every test program (a program whose flags it does not fit
  # parses the headers as usual).
  kinet_unity(${target} ${sources})
  get_property(pch_owner GLOBAL PROPERTY KINET_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <chrono> <cmath> <cstdint> <cstdio>
                              <cstdlib> <cstring> <fstream> <functional> <map> <memory> <sstream> <string> <thread>
                              <vector>)
    set_property(GLOBAL PROPERTY KINET_TEST_PCH_OWNER ${target})
  endif()
  # In the sanitizer build, test code itself is neither optimised nor
  # instrumented: the engine libraries it links and every program a test runs
  # are, and the checks roughly double the compile time of test code. Nor does
  # it carry line tables (a fifth of its compile time): a failing check names
  # its own file and line, and a sanitizer report still names the test
  # functions and gives the engine's lines. The program still runs with the
  # sanitizer runtimes, which test code asks about through KINET_SANITIZED; a
  # file that must be instrumented itself is given -fsanitize again as a
  # source property.
  if(KINET_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -g0 -fno-sanitize=all)
    target_compile_definitions(${target} PRIVATE KINET_SANITIZED=1)
  endif()
  # The program runs whole, split into shards of its cases (about one per
  # ten files), each shard one process: starting a sanitized test process
  # costs about a second, too much to pay once per case. Cases matching a
  # SERIAL pattern (real-time measurements) run in one more process, alone.
  # Cases matching a LONG pattern (minutes of game time, mostly waiting) run
  # in one more process beside the others, started before them all (a high
  # COST), so that they end within the run instead of after it.
  # A single case runs with the program's --gtest_filter.
  list(LENGTH sources file_count)
  math(EXPR last_shard "(${file_count} + 9) / 10 - 1")
  math(EXPR shard_count "${last_shard} + 1")
  # The leak checker's walk over the threads' dynamic TLS blocks faults now
  # and then on libraries opened at run time (the checker's own fault: it
  # reads a stale block address, "Tracer caught signal 11"); the games under
  # test run with that tracking off. The tests' scratch files (the test
  # framework's TempDir()) go to the build folder, so the suites of two build
  # folders run at once without writing over each other's files.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-tmp)
  set(env "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=intercept_tls_get_addr=0;KINET_BINARY_DIR=${PROJECT_BINARY_DIR};KINET_SOURCE_DIR=${PROJECT_SOURCE_DIR};TEST_TMPDIR=${PROJECT_BINARY_DIR}/test-tmp/")
  set(filter "*")
  if(ARG_SERIAL OR ARG_LONG)
    set(apart ${ARG_SERIAL} ${ARG_LONG})
    string(REPLACE ";" ":" apart "${apart}")
    set(filter "-${apart}")
  endif()
  if(ARG_SERIAL)
    string(REPLACE ";" ":" serial "${ARG_SERIAL}")
    add_test(NAME ${target}/serial COMMAND ${target} --gtest_filter=${serial} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target}/serial PROPERTIES RUN_SERIAL TRUE TIMEOUT 1800 ENVIRONMENT "${env}")
  endif()
  if(ARG_LONG)
    string(REPLACE ";" ":" long "${ARG_LONG}")
    add_test(NAME ${target}/long COMMAND ${target} --gtest_filter=${long} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target}/long PROPERTIES COST 100000 TIMEOUT 1800 ENVIRONMENT "${env}")
  endif()
  foreach(shard RANGE ${last_shard})
    add_test(NAME ${target}/${shard} COMMAND ${target} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target}/${shard} PROPERTIES TIMEOUT 1800 ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${shard_count};GTEST_SHARD_INDEX=${shard};${env}")
  endforeach()
endfunction()
