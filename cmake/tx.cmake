# Shared CMake helpers.

# Adds each listed folder that has a CMakeLists.txt, so layers can be
# brought in one at a time.
# TX_ONLY (a ;-list such as "platform/dos;lib/system") limits the build to
# those folders and their tests, for working on one layer at a time.
set(TX_ONLY "" CACHE STRING "Build only these folders (and their tests)")
function(tx_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    if(TX_ONLY)
      # The folder's path from the top, with a leading "tests/" or "bench/" taken off, is
      # kept when it lies inside a listed folder or contains one.
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      string(REGEX REPLACE "^(tests|bench)/" "" rel "${rel}")
      set(keep FALSE)
      if(rel STREQUAL "tests" OR rel STREQUAL "bench")
        set(keep TRUE)
      endif()
      foreach(only IN LISTS TX_ONLY)
        string(FIND "${rel}/" "${only}/" at_rel)
        string(FIND "${only}/" "${rel}/" at_only)
        if(at_rel EQUAL 0 OR at_only EQUAL 0)
          set(keep TRUE)
        endif()
      endforeach()
      if(NOT keep)
        continue()
      endif()
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# tx_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library of one layer. Headers are included by their path from
# the top of the tree ("platform/dos/dos.h").
function(tx_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# tx_test(name SOURCES ... LIBS ...)
# One GoogleTest executable, registered with CTest under its name. Tests run
# in their own scratch folder under the build tree (TX_TEST_TMP), which is
# emptied when every test of the program has passed.
function(tx_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/scratch_cleanup.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp/${name})
  file(MAKE_DIRECTORY ${tmp})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "TX_TEST_TMP=${tmp};TX_BUILD_DIR=${CMAKE_BINARY_DIR};TX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

# tx_fuzz_target(name SOURCES ... LIBS ...)
# A fuzz target: its SOURCES define LLVMFuzzerTestOneInput, its seed corpus
# (and every input that once failed) is tests/fuzz/corpus/<name>/.
# In the normal trees it is linked with the plain driver
# tests/fuzz/replay_main.cpp, and the CTest test fuzz_<name> replays the
# corpus. In the fuzz tree (TX_FUZZ, clang) it is linked with libFuzzer
# into fuzz/<name>_fuzz, which `make fuzz` (tools/fuzz) runs.
function(tx_fuzz_target name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(TX_FUZZ)
    add_executable(${name}_fuzz ${A_SOURCES})
    target_include_directories(${name}_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_fuzz PRIVATE ${A_LIBS} Threads::Threads)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(tx_fuzz_all ${name}_fuzz)
    return()
  endif()
  add_executable(${name}_fuzz_replay ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  target_include_directories(${name}_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_fuzz_replay PRIVATE ${A_LIBS} Threads::Threads)
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp/fuzz_${name})
  file(MAKE_DIRECTORY ${tmp})
  add_test(NAME fuzz_${name} COMMAND ${name}_fuzz_replay ${corpus})
  set_tests_properties(fuzz_${name} PROPERTIES
    ENVIRONMENT "TX_TEST_TMP=${tmp};TX_BUILD_DIR=${CMAKE_BINARY_DIR};TX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    WORKING_DIRECTORY ${tmp}
    TIMEOUT 600)
endfunction()
