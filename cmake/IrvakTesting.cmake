# irvak_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...])
# Builds a GoogleTest executable and registers every test case with CTest.
# Each case runs as its own process, so suites run in parallel with `ctest -j`.
function(irvak_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    # A ThreadSanitizer build defines the other suites too (so that their CMake lines still
    # apply) but neither builds nor registers them.
    if(IRVAK_THREAD_SUITES_ONLY AND NOT "threads" IN_LIST ARG_LABELS)
        add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${IRVAK_TEST_BIN_DIR})
    # A test's name is its GoogleTest name: a parameter printed into it (bytes, addresses) would
    # name the same test anew at every discovery.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES
        TEST_LIST ${name}_TESTS
        PROPERTIES TIMEOUT 300)
    # The discovery flattens list-valued properties, so labels and environment are set by a
    # script that CTest runs after the discovered tests are known.
    set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${script}
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
        "    LABELS \"${ARG_LABELS}\"\n"
        "    ENVIRONMENT \"${environment}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# irvak_add_benchmark(<name> SOURCES ... [LIBS ...]): a Google Benchmark executable, not run by CTest.
function(irvak_add_benchmark name)
    if(NOT IRVAK_BUILD_BENCHMARKS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
