# End-to-end tests: Python scripts that drive the real programs on a private X display. Their
# library (X helpers, the accessibility tree, the keyboard tour, the filming runner) lives in
# testing/, which every such test finds on PYTHONPATH; testing/README.md tells the layout.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The tests that read the accessibility tree run with the system's python3, which has the AT-SPI
# client (python3-pyatspi); the others with the python3 found above.
set(VELMORA_A11Y_PYTHON /usr/bin/python3 CACHE FILEPATH "python3 with pyatspi, for a11y tests")

set(VELMORA_TESTING_DIR ${CMAKE_SOURCE_DIR}/testing)
set(VELMORA_FILM_RUN ${VELMORA_TESTING_DIR}/film_run.py)
set(VELMORA_E2E_ENV ${VELMORA_TEST_ENV} "PYTHONPATH=${VELMORA_TESTING_DIR}")

# velmora_e2e_test(<name> SCRIPT <file> LABELS <labels> [ACCESSIBILITY] [TIMEOUT <s>]
#                  [ARGS <arg>...])
# Runs SCRIPT (a path of the calling folder unless absolute) with ARGS; with ACCESSIBILITY under
# the system's python3, for pyatspi. TIMEOUT defaults to 120 s. One X test at a time: each starts
# its own Xvfb, but they are timed, and two of them on two cores starve each other's programs.
function(velmora_e2e_test name)
    cmake_parse_arguments(ARG "ACCESSIBILITY" "SCRIPT;TIMEOUT" "LABELS;ARGS" ${ARGN})
    if(NOT ARG_SCRIPT OR NOT ARG_LABELS)
        message(FATAL_ERROR "velmora_e2e_test(${name}): SCRIPT and LABELS are needed")
    endif()
    if(NOT IS_ABSOLUTE "${ARG_SCRIPT}")
        set(ARG_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(ARG_ACCESSIBILITY)
        set(python ${VELMORA_A11Y_PYTHON})
    else()
        set(python ${Python3_EXECUTABLE})
    endif()
    add_test(NAME ${name} COMMAND ${python} ${ARG_SCRIPT} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "${VELMORA_E2E_ENV}" RESOURCE_LOCK x_display_film)
endfunction()

# velmora_film_test(<name> PROGRAM <target> SECONDS <s> SCRIPT <file> [WM] [LABELS <labels>]
#                   [ARGS <arg>...] [VARS "<name>=<value>"...] [MIN_RED <pixels>])
# Films the program (started with ARGS) for SECONDS on its own Xvfb, with openbox when WM is
# given, running the steps of SCRIPT (a .film file of the calling folder unless absolute; see
# testing/film_run.py): each action at its time after the start, and each check of the red pixels
# of a rectangle at its time. VARS fill in the script's {{name}}s. Fails on any bright frame, on a
# check out of bounds, on a last frame with fewer than MIN_RED red pixels, and on a non-zero exit:
# the program is expected to end by itself shortly after the film. LABELS default to
# "night_kit;e2e".
function(velmora_film_test name)
    cmake_parse_arguments(ARG "WM" "PROGRAM;SECONDS;SCRIPT;MIN_RED" "LABELS;ARGS;VARS" ${ARGN})
    if(NOT ARG_LABELS)
        set(ARG_LABELS "night_kit;e2e")
    endif()
    if(NOT ARG_SCRIPT)
        message(FATAL_ERROR "velmora_film_test(${name}): no SCRIPT")
    endif()
    if(NOT IS_ABSOLUTE "${ARG_SCRIPT}")
        set(ARG_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT})
    endif()
    if(NOT EXISTS "${ARG_SCRIPT}")
        message(FATAL_ERROR "velmora_film_test(${name}): no script ${ARG_SCRIPT}")
    endif()
    set(args --film $<TARGET_FILE:night_film> --program $<TARGET_FILE:${ARG_PROGRAM}>
             --seconds ${ARG_SECONDS} --script ${ARG_SCRIPT}
             --out ${CMAKE_CURRENT_BINARY_DIR}/film-${name})
    foreach(arg IN LISTS ARG_ARGS)
        list(APPEND args "--arg=${arg}")
    endforeach()
    foreach(var IN LISTS ARG_VARS)
        list(APPEND args "--var=${var}")
    endforeach()
    if(ARG_WM)
        list(APPEND args --wm)
    endif()
    if(ARG_MIN_RED)
        list(APPEND args --min-red ${ARG_MIN_RED})
    endif()
    velmora_e2e_test(${name} SCRIPT ${VELMORA_FILM_RUN} LABELS "${ARG_LABELS}" TIMEOUT 180
                     ARGS ${args})
endfunction()
