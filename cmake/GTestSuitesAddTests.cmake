# Test discovery that registers one ctest test per GoogleTest suite instead
# of one per test case. Under the sanitizers a test program takes about a
# tenth of a second to start, and most cases take far less to run, so
# thousands of one-case processes cost more than the cases themselves.
#
# It takes the place of CMake's discovery script (GoogleTest.cmake reads
# _GOOGLETEST_DISCOVER_TESTS_SCRIPT) and accepts the same arguments, in
# both discovery modes. A suite is named PREFIX + its GoogleTest name; it
# runs with --gtest_filter=SUITE.* and fails when any of its cases fails.
# A suite whose name starts with DISABLED_ is registered disabled; disabled
# cases inside a suite are left out by GoogleTest itself.

cmake_minimum_required(VERSION 3.20)

function(gtest_suites_quote out)
  set(words "")
  foreach(arg ${ARGN})
    if(arg MATCHES "[^-./:=a-zA-Z0-9_*]")
      string(APPEND words " [==[${arg}]==]")
    else()
      string(APPEND words " ${arg}")
    endif()
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

function(gtest_discover_tests_impl)
  cmake_parse_arguments(
    "" ""
    "NO_PRETTY_TYPES;NO_PRETTY_VALUES;TEST_EXECUTABLE;TEST_WORKING_DIR;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;CTEST_FILE;TEST_DISCOVERY_TIMEOUT;TEST_XML_OUTPUT_DIR;TEST_FILTER"
    "TEST_EXTRA_ARGS;TEST_PROPERTIES;TEST_EXECUTOR"
    ${ARGN})

  if(NOT EXISTS "${_TEST_EXECUTABLE}")
    message(FATAL_ERROR "Test program not found: '${_TEST_EXECUTABLE}'")
  endif()
  set(filter "")
  if(_TEST_FILTER)
    set(filter "--gtest_filter=${_TEST_FILTER}")
  endif()
  if(NOT _TEST_DISCOVERY_TIMEOUT)
    set(_TEST_DISCOVERY_TIMEOUT 5)
  endif()
  execute_process(
    COMMAND ${_TEST_EXECUTOR} "${_TEST_EXECUTABLE}" --gtest_list_tests ${filter}
    WORKING_DIRECTORY "${_TEST_WORKING_DIR}"
    TIMEOUT ${_TEST_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of '${_TEST_EXECUTABLE}' failed (${result}):\n${output}")
  endif()

  # Suite lines start in column 0 and end with "." (typed and parameterised
  # suites add a "# ..." comment); case lines are indented.
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  foreach(line ${lines})
    if(line MATCHES "^[^ #][^ ]*\\.( *#.*)?$")
      string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(line MATCHES "^  [^ ]" AND suite)
      string(REGEX REPLACE "^  ([^ ]+).*$" "\\1" case "${line}")
      string(APPEND cases_${suite} ":${suite}.${case}")
    endif()
  endforeach()

  set(script "")
  set(names "")
  foreach(suite ${suites})
    string(REGEX REPLACE "^DISABLED_" "" shown "${suite}")
    set(name "${_TEST_PREFIX}${shown}${_TEST_SUFFIX}")
    set(xml "")
    if(NOT "${_TEST_XML_OUTPUT_DIR}" STREQUAL "")
      set(xml "--gtest_output=xml:${_TEST_XML_OUTPUT_DIR}/${name}.xml")
    endif()
    set(suite_filter "${suite}.*")
    if(_TEST_FILTER)
      # The caller's filter may leave out cases of the suite: name the
      # listed ones.
      string(SUBSTRING "${cases_${suite}}" 1 -1 suite_filter)
    endif()
    gtest_suites_quote(command ${_TEST_EXECUTOR} "${_TEST_EXECUTABLE}"
                       "--gtest_filter=${suite_filter}" ${xml} ${_TEST_EXTRA_ARGS})
    string(APPEND script "add_test([==[${name}]==]${command})\n")
    if(suite MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
    gtest_suites_quote(props WORKING_DIRECTORY "${_TEST_WORKING_DIR}" ${_TEST_PROPERTIES})
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES${props})\n")
    list(APPEND names "${name}")
  endforeach()
  string(APPEND script "set([==[${_TEST_LIST}]==] [==[${names}]==])\n")
  file(WRITE "${_CTEST_FILE}" "${script}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  gtest_discover_tests_impl(
    NO_PRETTY_TYPES ${NO_PRETTY_TYPES}
    NO_PRETTY_VALUES ${NO_PRETTY_VALUES}
    TEST_EXECUTABLE ${TEST_EXECUTABLE}
    TEST_EXECUTOR ${TEST_EXECUTOR}
    TEST_WORKING_DIR ${TEST_WORKING_DIR}
    TEST_PREFIX ${TEST_PREFIX}
    TEST_SUFFIX ${TEST_SUFFIX}
    TEST_FILTER ${TEST_FILTER}
    TEST_LIST ${TEST_LIST}
    CTEST_FILE ${CTEST_FILE}
    TEST_DISCOVERY_TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
    TEST_XML_OUTPUT_DIR ${TEST_XML_OUTPUT_DIR}
    TEST_EXTRA_ARGS ${TEST_EXTRA_ARGS}
    TEST_PROPERTIES ${TEST_PROPERTIES})
endif()
