# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)

if(IRVAK_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(IRVAK_SANITIZE STREQUAL "fuzzer")
    # Every object is instrumented for libFuzzer; only the fuzz targets link its main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(IRVAK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT IRVAK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "IRVAK_SANITIZE must be address, thread, fuzzer or empty")
endif()
