# Runs PROGRAM with OPTION (--version or --help) with no display in the environment and
# fails unless it exits with 0 and prints what the option promises.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=QT_QPA_PLATFORM ${PROGRAM} ${OPTION}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT code STREQUAL "0")
    message(FATAL_ERROR "${OPTION}: exit ${code}\n${out}${err}")
endif()
if(OPTION STREQUAL "--version")
    if(NOT out STREQUAL "mervak-b2b ${VERSION}\n")
        message(FATAL_ERROR "--version printed '${out}', not 'mervak-b2b ${VERSION}'")
    endif()
else()
    foreach(expected "--server" "--config" "--version" "--help")
        string(FIND "${out}" "${expected}" at)
        if(at LESS 0)
            message(FATAL_ERROR "--help does not list ${expected}:\n${out}")
        endif()
    endforeach()
endif()
message(STATUS "${OPTION}: ${out}")
