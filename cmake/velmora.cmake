# Shared helpers for the programs and their tests.

# Every program gets a folder of its own in the build tree, bin/<name>/, holding the executable and
# its _internal/ resources, so it runs from there exactly as it does once installed.
set(VELMORA_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

# Where the program folders go under the install prefix. On Windows they stand at its root, one
# folder per program with its executable and _internal/ (what a ZIP or an installer unpacks);
# elsewhere under lib/velmora/, with the commands linked into bin/ (share/CMakeLists.txt).
if(WIN32)
    set(VELMORA_INSTALL_PROGRAMS_DIR "." CACHE STRING "Install folder of the program folders")
else()
    set(VELMORA_INSTALL_PROGRAMS_DIR "lib/velmora" CACHE STRING "Install folder of the program folders")
endif()

# Environment for tests: a pinned locale, and LeakSanitizer told about the offscreen plugin's
# few bytes left at exit.
set(VELMORA_TEST_ENV
    "LC_ALL=C"
    "QT_QPA_PLATFORM=offscreen"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
    "ASAN_OPTIONS=detect_leaks=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# velmora_program(<target> [NO_INSTALL]): NO_INSTALL for programs that serve the tests only.
function(velmora_program target)
    cmake_parse_arguments(ARG "NO_INSTALL" "" "" ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMORA_BIN_DIR}/${target})
    set_target_properties(${target} PROPERTIES VELMORA_NO_INSTALL "${ARG_NO_INSTALL}")
    if(NOT ARG_NO_INSTALL)
        install(TARGETS ${target} RUNTIME DESTINATION ${VELMORA_INSTALL_PROGRAMS_DIR}/${target})
    endif()
endfunction()

# velmora_tool(<target> PROGRAM <program>): a command-line tool built into and installed with the
# folder of <program>, where it finds that program's data.
function(velmora_tool target)
    cmake_parse_arguments(ARG "" "PROGRAM" "" ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMORA_BIN_DIR}/${ARG_PROGRAM})
    install(TARGETS ${target} RUNTIME DESTINATION ${VELMORA_INSTALL_PROGRAMS_DIR}/${ARG_PROGRAM})
endfunction()

# velmora_resources(<program> FILES <file>... [SUBDIR <dir>])
# Copies resource files into the program's folder (default _internal/) at build time and installs
# them to the same place.
function(velmora_resources program)
    cmake_parse_arguments(ARG "" "SUBDIR" "FILES" ${ARGN})
    if(NOT ARG_SUBDIR)
        set(ARG_SUBDIR _internal)
    endif()
    set(outputs)
    foreach(src IN LISTS ARG_FILES)
        get_filename_component(abs ${src} ABSOLUTE)
        get_filename_component(name ${src} NAME)
        set(dst ${VELMORA_BIN_DIR}/${program}/${ARG_SUBDIR}/${name})
        add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${dst}
                           DEPENDS ${abs} COMMENT "Copying ${name} for ${program}" VERBATIM)
        list(APPEND outputs ${dst})
        get_target_property(no_install ${program} VELMORA_NO_INSTALL)
        if(NOT no_install)
            install(FILES ${abs} DESTINATION ${VELMORA_INSTALL_PROGRAMS_DIR}/${program}/${ARG_SUBDIR})
        endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${program}_${ARG_SUBDIR}" tag)
    add_custom_target(${tag}_resources ALL DEPENDS ${outputs})
    add_dependencies(${program} ${tag}_resources)
endfunction()

# velmora_test_paths(<target> <PRIVATE|INTERFACE> <NAME>=<path>...)
# Defines each NAME as its path (absolute; generator expressions allowed) made relative to the
# binary folder of the test that compiles it, which is the folder ctest runs that test in. A path
# that named the clone's own folder would differ from clone to clone, and ccache could not reuse
# the test's object in another clone.
function(velmora_test_paths target scope)
    foreach(pair IN LISTS ARGN)
        string(FIND "${pair}" "=" eq)
        string(SUBSTRING "${pair}" 0 ${eq} name)
        math(EXPR from "${eq} + 1")
        string(SUBSTRING "${pair}" ${from} -1 path)
        target_compile_definitions(${target} ${scope}
            ${name}="$<PATH:RELATIVE_PATH,${path},$<TARGET_PROPERTY:BINARY_DIR>>")
    endforeach()
endfunction()

# velmora_gtest(<name> LABELS <labels> SOURCES <src>... LIBS <lib>...)
function(velmora_gtest name)
    cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${VELMORA_TEST_ENV}")
endfunction()

# velmora_qtest(<name> LABELS <labels> SOURCES <src>... LIBS <lib>...)
# A Qt Test executable run on the offscreen platform.
function(velmora_qtest name)
    cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${VELMORA_TEST_ENV}")
endfunction()
