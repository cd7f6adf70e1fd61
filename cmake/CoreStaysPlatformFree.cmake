# The core must build and run without any windowing toolkit; a Qt or X11 library reaching its link
# line (directly or through an interface target) stops the configuration.
function(korvane_check_platform_free target)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ifaceLibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ifaceLibs)
        if(lib MATCHES "Qt[0-9]*::|^Qt|X11|xcb")
            message(FATAL_ERROR "${target} must not link ${lib}: the core stays free of Qt and X11")
        endif()
    endforeach()
endfunction()
korvane_check_platform_free(korvane_core)
