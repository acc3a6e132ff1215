# irvak_add_plugin(<type id> SOURCES ... [LIBS ...] [TEST] [OUTPUT_DIRECTORY <dir>])
# Makes one device plug-in module, <type id>.so (no "lib" prefix), on the plug-in framework. It
# exports exactly the six entry points: everything is compiled with hidden visibility, the static
# libraries it links export nothing (--exclude-libs,ALL), a version script keeps only the six,
# and nothing may stay undefined.
# Product plug-ins go to ${IRVAK_PLUGIN_DIR} and are built only with IRVAK_BUILD_PRODUCT; test
# plug-ins (TEST) go to ${IRVAK_TEST_PLUGIN_DIR} (or OUTPUT_DIRECTORY) and are built with the tests.
# The sources see the type id as the macro IRVAK_PLUGIN_TYPE_ID.
# The custom targets irvak_plugins and irvak_test_plugins depend on every module of their kind.
# Test plug-ins that the host must reject, and the benchmark's modules, lie apart from the good
# test plug-ins so that loading ${IRVAK_TEST_PLUGIN_DIR} finds only those.
set(IRVAK_BROKEN_PLUGIN_DIR ${IRVAK_TEST_PLUGIN_DIR}/broken)
set(IRVAK_BENCH_PLUGIN_DIR ${CMAKE_BINARY_DIR}/bench-plugins)

set(IRVAK_PLUGIN_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/IrvakPluginExports.map)

if(NOT TARGET irvak_plugins)
    add_custom_target(irvak_plugins)
    add_custom_target(irvak_test_plugins)
endif()

function(irvak_add_plugin type_id)
    cmake_parse_arguments(ARG "TEST" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
    if(ARG_TEST)
        if(NOT IRVAK_BUILD_TESTS)
            return()
        endif()
        set(target test_plugin.${type_id})
        set(output_dir ${IRVAK_TEST_PLUGIN_DIR})
        set(group irvak_test_plugins)
    else()
        if(NOT IRVAK_BUILD_PRODUCT)
            return()
        endif()
        set(target plugin.${type_id})
        set(output_dir ${IRVAK_PLUGIN_DIR})
        set(group irvak_plugins)
    endif()
    if(ARG_OUTPUT_DIRECTORY)
        set(output_dir ${ARG_OUTPUT_DIRECTORY})
    endif()

    add_library(${target} MODULE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE irvak_plugin_framework ${ARG_LIBS})
    target_compile_definitions(${target} PRIVATE IRVAK_PLUGIN_TYPE_ID="${type_id}")
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${type_id}
        SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${output_dir}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # The version script hides what the visibility settings cannot reach: type information and
    # unique symbols of standard-library templates, and the linker's own symbols.
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL
        -Wl,--version-script=${IRVAK_PLUGIN_EXPORTS_MAP})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${IRVAK_PLUGIN_EXPORTS_MAP})
    add_dependencies(${group} ${target})
endfunction()
