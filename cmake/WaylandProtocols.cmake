# tsukimi3_wayland_protocols(<target> <name>|<xml>...): the static library
# <target> of the client code that wayland-scanner generates at build time
# from each protocol's XML, into the calling folder's build folder under
# protocols/: the header wayland-<name>-client-protocol.h and its code. The
# generated code is no source of ours: a target of its own, outside the
# layer check and the warnings, that passes on its headers as system
# headers and wayland-client.
function(tsukimi3_wayland_protocols target)
    find_program(TSUKIMI3_WAYLAND_SCANNER wayland-scanner REQUIRED)
    pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/protocols)
    set(sources)
    foreach(protocol IN LISTS ARGN)
        string(REPLACE "|" ";" protocol "${protocol}")
        list(GET protocol 0 name)
        list(GET protocol 1 xml)
        set(header ${dir}/wayland-${name}-client-protocol.h)
        set(code ${dir}/wayland-${name}-protocol.c)
        add_custom_command(OUTPUT ${header} ${code}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${TSUKIMI3_WAYLAND_SCANNER} client-header ${xml} ${header}
            COMMAND ${TSUKIMI3_WAYLAND_SCANNER} private-code ${xml} ${code}
            DEPENDS ${xml}
            VERBATIM)
        list(APPEND sources ${header} ${code})
    endforeach()
    add_library(${target} STATIC ${sources})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${target} SYSTEM PUBLIC ${dir})
    target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()
