# Helpers that make a new library, test or benchmark one line.
#
#   lf_library(color DEPS core PRIVATE_DEPS cms LIBS TBB::tbb PRIVATE_LIBS ...)
#
# builds every *.cpp of the folder and of its sub-folders except *_test.cpp
# into the static library lf_<name> (alias lf::<name>), with src/ as its
# include root. A sub-folder that holds its own CMakeLists.txt is a library of
# its own and is left out. The *_test.cpp files of the folder and its
# sub-folders become the test program <name>_tests, linked to
# the library, GoogleTest and TEST_LIBS, and registered with CTest.
# Dependencies between libraries may name libraries that are added later: they
# are resolved at the end of configuration.
#
# DEPS and LIBS are what the library's public headers use: they are linked
# PUBLIC and reach whoever links the library. PRIVATE_DEPS and PRIVATE_LIBS are
# used by its sources only and are linked PRIVATE. Every library has src/ as its
# include root, so the compiler cannot tell a header a library may see from one
# it may not: scripts/check_includes.py (the CTest test `include_rules`) checks
# every library's includes against these declarations.

set(LF_ALL_LIBRARIES "" CACHE INTERNAL "")

function(lf_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;LIBS;PRIVATE_LIBS;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Sub-folders with a CMakeLists.txt of their own are other libraries.
  file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested_lists)
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  set(tests ${sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  set(target lf_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
  endif()
  if(LF_FUZZ)
    # Coverage for the fuzzers; the bridge turns it into libFuzzer's counters.
    if(sources)
      target_compile_options(${target} PRIVATE ${LF_FUZZ_COVERAGE_FLAGS})
      target_link_libraries(${target} PUBLIC lf_fuzz_coverage)
    endif()
  endif()
  add_library(lf::${name} ALIAS ${target})
  set_property(TARGET ${target} PROPERTY LF_DEPS "${ARG_DEPS}")
  set_property(TARGET ${target} PROPERTY LF_PRIVATE_DEPS "${ARG_PRIVATE_DEPS}")
  set(LF_ALL_LIBRARIES "${LF_ALL_LIBRARIES};${name}" CACHE INTERNAL "")

  if(LF_BUILD_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${target} ${ARG_TEST_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE LF_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LF_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  endif()
endfunction()

function(lf_finish_libraries)
  foreach(name IN LISTS LF_ALL_LIBRARIES)
    if(NOT name)
      continue()
    endif()
    set(target lf_${name})
    get_target_property(type ${target} TYPE)
    foreach(scope PUBLIC PRIVATE)
      if(scope STREQUAL "PUBLIC")
        get_target_property(deps ${target} LF_DEPS)
      else()
        get_target_property(deps ${target} LF_PRIVATE_DEPS)
      endif()
      set(dep_targets "")
      foreach(dep IN LISTS deps)
        if(NOT TARGET lf_${dep})
          message(FATAL_ERROR "library ${name} depends on unknown library ${dep}")
        endif()
        list(APPEND dep_targets lf_${dep})
      endforeach()
      if(NOT dep_targets)
        continue()
      endif()
      if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE ${dep_targets})
      else()
        target_link_libraries(${target} ${scope} ${dep_targets})
      endif()
    endforeach()
  endforeach()
endfunction()

# lf_benchmark(surface_bench.cpp DEPS raster LIBS ...): one Google Benchmark program.
function(lf_benchmark source)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  set(dep_targets "")
  foreach(dep IN LISTS ARG_DEPS)
    list(APPEND dep_targets lf_${dep})
  endforeach()
  target_link_libraries(${name} PRIVATE ${dep_targets} ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
