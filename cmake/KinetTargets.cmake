# Helpers that turn a folder of sources into a target, so adding a file never
# needs a CMake edit.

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
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS} Threads::Threads)
  endif()
endfunction()

# kinet_test(NAME LIBS lib...)
# Builds every .cpp under tests/NAME (recursively) into kinet_NAME_tests and
# registers its cases with CTest.
function(kinet_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "kinet_${name}_tests")
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # Most of a test file's compile time is the test framework's headers and
  # templates: compile the files in groups of up to eight, chosen so that no
  # two files of a group declare the same file-level name (files marked
  # SKIP_UNITY_BUILD_INCLUSION stay alone). Regrouped whenever a file changes.
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py 8 ${sources}
                  OUTPUT_VARIABLE groups COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" groups "${groups}")
  foreach(entry ${groups})
    string(REPLACE "|" ";" pair "${entry}")
    list(GET pair 0 file)
    list(GET pair 1 group)
    set_source_files_properties(${file} PROPERTIES UNITY_GROUP ${target}_${group})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In the sanitizer build, test code itself is not optimised (the engine it
  # calls is).
  if(KINET_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;KINET_BINARY_DIR=${PROJECT_BINARY_DIR};KINET_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
