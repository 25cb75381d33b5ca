# angler_library(<folder> DEPS <targets...>)
# Makes the static library angler_<folder> from every .cpp under <folder>/ outside tests/,
# and, when tests are on, the program angler_<folder>_tests from every tests/*.cpp under it.
function(angler_library folder)
  cmake_parse_arguments(AL "" "" "DEPS" ${ARGN})
  set(lib angler_${folder})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "/tests/")
      list(APPEND test_sources "${src}")
    else()
      list(APPEND lib_sources "${src}")
    endif()
  endforeach()
  if(lib_sources)
    add_library(${lib} STATIC ${lib_sources})
    target_include_directories(${lib} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${lib} PUBLIC ${AL_DEPS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${lib} INTERFACE ${AL_DEPS})
  endif()
  if(ANGLER_TESTS AND test_sources)
    add_executable(${lib}_tests ${test_sources})
    # Tests may use the shared fixtures in testing/ and every layer below; the top layers link all.
    target_link_libraries(${lib}_tests PRIVATE ${lib} ${ANGLER_TEST_EXTRA_${folder}}
                          GTest::gmock GTest::gtest_main)
    set_property(GLOBAL APPEND PROPERTY ANGLER_TEST_TARGETS ${lib}_tests)
    target_compile_definitions(${lib}_tests PRIVATE
      ANGLER_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ANGLER_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Disabled tests are child sides that only their parent test starts: ctest never lists them.
    gtest_discover_tests(${lib}_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-*.DISABLED_*" PROPERTIES TIMEOUT 60)
  endif()
endfunction()

# Test programs above the engine link the shared fixtures of testing/; called once every library exists.
function(angler_link_test_fixtures)
  get_property(targets GLOBAL PROPERTY ANGLER_TEST_TARGETS)
  foreach(t IN LISTS targets)
    add_dependencies(${t} angler_test_child)
    if(NOT t STREQUAL "angler_engine_tests" AND NOT t STREQUAL "angler_testing_tests")
      target_link_libraries(${t} PRIVATE angler_testing)
    endif()
  endforeach()
endfunction()

# angler_tool_tests(<tool> LIBS <targets...>)
# Makes the program angler_<tool>_tests from tools/<tool>/tests/*.cpp when tests are on. The tests run
# the tool program itself, found through the build: its file is ANGLER_<TOOL> (ANGLER_RESPACK,
# ANGLER_RESSERVE), and the program is built before its tests. LIBS are the libraries the tests read
# the tool's output with (or the tool's own core).
function(angler_tool_tests tool)
  cmake_parse_arguments(AT "" "" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/${tool}/tests/*.cpp")
  if(NOT ANGLER_TESTS OR NOT test_sources OR NOT TARGET ${tool})
    return()
  endif()
  set(t angler_${tool}_tests)
  add_executable(${t} ${test_sources})
  target_link_libraries(${t} PRIVATE ${AT_LIBS} angler_testing GTest::gmock GTest::gtest_main)
  add_dependencies(${t} ${tool})
  string(TOUPPER "${tool}" TOOL)
  target_compile_definitions(${t} PRIVATE ANGLER_${TOOL}="$<TARGET_FILE:${tool}>"
    ANGLER_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ANGLER_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${t} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
endfunction()
