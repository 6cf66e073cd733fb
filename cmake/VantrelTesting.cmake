# vantrel_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [UNSET_ENV VAR ...])
# Builds one GoogleTest executable and registers its cases with CTest. Every case runs with a
# private HOME and XDG folders under the build tree and the offscreen Qt platform, so neither test
# discovery nor the tests touch the user's own settings. UNSET_ENV removes variables of the
# caller's environment for every case, as a desktop without them would start the program.
set(VANTREL_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${VANTREL_TEST_HOME} ${VANTREL_TEST_HOME}/config ${VANTREL_TEST_HOME}/data
     ${VANTREL_TEST_HOME}/runtime)
file(CHMOD ${VANTREL_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(VANTREL_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    HOME=${VANTREL_TEST_HOME}
    XDG_CONFIG_HOME=${VANTREL_TEST_HOME}/config
    XDG_DATA_HOME=${VANTREL_TEST_HOME}/data
    XDG_RUNTIME_DIR=${VANTREL_TEST_HOME}/runtime
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0
    UBSAN_OPTIONS=print_stacktrace=1)

function(vantrel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;UNSET_ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  vantrel_project_target(${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  # Every case runs through env with the variables above. Given as the ENVIRONMENT property,
  # gtest_discover_tests splits the list, and the tests saw its first item alone.
  set(_unset)
  foreach(_var IN LISTS T_UNSET_ENV)
    list(APPEND _unset -u ${_var})
  endforeach()
  set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR env ${_unset} ${VANTREL_TEST_ENV})
  set(_props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_EXTRA_ARGS ""
    PROPERTIES ${_props})
endfunction()

# vantrel_add_window_manager_runs(TARGET WINDOW_MANAGER FILTER)
# Registers the cases of a window-manager test executable (tests/support/xsession) that match
# FILTER, a --gtest_filter pattern, once more under another window manager named by its program
# (xfwm4, kwin_x11, metacity), as the CTest tests "WINDOW_MANAGER/case".
function(vantrel_add_window_manager_runs TARGET WINDOW_MANAGER FILTER)
  gtest_discover_tests(${TARGET}
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    TEST_PREFIX "${WINDOW_MANAGER}/"
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "${FILTER}"
    PROPERTIES TIMEOUT 120 LABELS window-manager ENVIRONMENT VANTREL_TEST_WINDOW_MANAGER=${WINDOW_MANAGER})
endfunction()
