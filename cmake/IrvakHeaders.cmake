# irvak_expose_headers(<target> <prefix> <folder>)
# Makes the headers of <folder> reachable as "<prefix>/<name>.h" for <target> and for whatever
# links it, and nothing else: each target gets an include root of its own under the build folder
# that holds one link, <prefix> -> <folder>. A library therefore sees only the headers of the
# libraries it links, so an include that runs against the direction of the layers fails to
# compile instead of building a hidden loop.
function(irvak_expose_headers target prefix folder)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    set(link ${root}/${prefix})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
        if(NOT current STREQUAL folder)
            file(REMOVE ${link})
        endif()
    endif()
    if(NOT EXISTS ${link})
        file(CREATE_LINK ${folder} ${link} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
