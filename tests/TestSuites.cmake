# Run by ctest before the tests (see health_add_test_suites in tests/CMakeLists.txt): lists the suites of one
# test program and adds each as one test that runs the suite's cases in one process, rather than a process per
# case: a sanitizer build's process takes half a second to start, most of it in page faults on the instrumented
# libraries' data, and the suites are a quarter as many as the cases.
#
# Expects TEST_PROGRAM, TEST_WORKING_DIR, TEST_ENVIRONMENT (a list), TEST_TIMEOUT and TEST_FILE, the file the
# tests are written to, which is kept until the program changes. A case that skips itself says so in its suite's
# output; the suite passes when every other case does (a pattern that marked the suite as skipped would also
# hide a failing case beside the skipped one).

if(NOT EXISTS "${TEST_FILE}" OR NOT "${TEST_FILE}" IS_NEWER_THAN "${TEST_PROGRAM}" OR
   NOT "${TEST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
                    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                    TIMEOUT 60
                    OUTPUT_VARIABLE listing
                    ERROR_VARIABLE errors
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    foreach(line IN LISTS lines)
        # A suite is a line of its own ending in a dot; its cases follow, indented.
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
            list(APPEND suites "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    get_filename_component(program_name "${TEST_PROGRAM}" NAME)
    set(content "")
    foreach(suite IN LISTS suites)
        set(name "${program_name}.${suite}")
        string(APPEND content "add_test([==[${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
        string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
                              " TIMEOUT ${TEST_TIMEOUT}"
                              " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
    endforeach()
    file(WRITE "${TEST_FILE}" "${content}")
endif()
include("${TEST_FILE}")
