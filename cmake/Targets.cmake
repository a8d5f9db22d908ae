# One static library and one test program for each folder.

include(GoogleTest)

# A precompiled header that other targets reuse.
function(bt6_precompiled_header name)
    cmake_parse_arguments(arg "" "" "HEADERS;LINK" ${ARGN})
    file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/empty.cpp" CONTENT "")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL "${PROJECT_BINARY_DIR}/empty.cpp")
    target_link_libraries(${name} PRIVATE bt6_options ${arg_LINK})
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

bt6_precompiled_header(pch_gui HEADERS <juce_audio_utils/juce_audio_utils.h> LINK juce_config)
bt6_precompiled_header(pch_gui_tests HEADERS <juce_audio_utils/juce_audio_utils.h> <gtest/gtest.h>
    LINK juce_config GTest::gtest)

# The processor's context reaches the engine, the track map and the state, and takes longer to parse than JUCE does.
bt6_precompiled_header(pch_processor HEADERS <juce_audio_utils/juce_audio_utils.h> <processor/ProcessorContext.h>
    LINK juce_config)
# It holds our own headers, which a header precompiled in another checkout names by that checkout's paths: a copy
# from the compiler cache would then fail on a second definition of each of them. So it is always compiled here.
set_target_properties(pch_processor PROPERTIES CXX_COMPILER_LAUNCHER "")

# The sources below `folder`, less those of the subfolders named after it.
function(bt6_glob_sources result folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    foreach(subfolder IN LISTS ARGN)
        file(GLOB_RECURSE excluded "${folder}/${subfolder}/*.cpp")
        list(REMOVE_ITEM sources ${excluded})
    endforeach()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# bt6_library(<name> [GUI [PCH <target>]] [LINK <targets>...] [EXCEPT <subfolders>...])
# Makes bt6_<name> of the current folder. GUI adds JUCE's GUI modules, precompiled.
function(bt6_library name)
    cmake_parse_arguments(arg "GUI" "PCH" "LINK;EXCEPT" ${ARGN})
    if(NOT arg_PCH)
        set(arg_PCH pch_gui)
    endif()
    bt6_glob_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}" ${arg_EXCEPT})
    add_library(bt6_${name} STATIC ${sources})
    target_link_libraries(bt6_${name} PUBLIC bt6_options ${arg_LINK})
    if(arg_GUI)
        target_link_libraries(bt6_${name} PUBLIC juce_gui)
        target_precompile_headers(bt6_${name} REUSE_FROM ${arg_PCH})
    endif()
endfunction()

# Where ctest looks for what to run a test program through. Before 3.29 the emulator was the only such prefix, and it
# is used for programs of the build's own machine too.
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    set(bt6_test_launcher TEST_LAUNCHER)
else()
    set(bt6_test_launcher CROSSCOMPILING_EMULATOR)
endif()

# bt6_tests(<folder> [GUI [PCH <target>]] [SHIPPED] [ALONE] [ALONE_TESTS <gtest filter>] [TSAN_OPTIONS <options>]
#           [LINK <targets>...] [EXCEPT <subfolders>...])
# Makes <folder>_tests of tests/<folder>. GUI tests run with JUCE's message manager and GUI started, each process on
# an X server of its own, so that no other test's windows take its keyboard focus, its foreground or its menus;
# SHIPPED tests use the shipped data; ALONE tests, or those of them that ALONE_TESTS picks, run while no other test
# does.
function(bt6_tests folder)
    cmake_parse_arguments(arg "GUI;SHIPPED;ALONE" "PCH;TSAN_OPTIONS;ALONE_TESTS" "LINK;EXCEPT" ${ARGN})
    if(NOT arg_PCH)
        set(arg_PCH pch_gui_tests)
    endif()
    bt6_glob_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" ${arg_EXCEPT})
    string(REPLACE "/" "_" name "${folder}")
    add_executable(${name}_tests ${sources})
    if(TARGET bt6_${name})
        target_link_libraries(${name}_tests PRIVATE bt6_${name})
    endif()
    target_link_libraries(${name}_tests PRIVATE ${arg_LINK})
    if(arg_GUI)
        target_link_libraries(${name}_tests PRIVATE bt6_gui_test_main)
        target_precompile_headers(${name}_tests REUSE_FROM ${arg_PCH})
        set_target_properties(${name}_tests PROPERTIES ${bt6_test_launcher} "${PROJECT_SOURCE_DIR}/scripts/own-display")
    else()
        target_link_libraries(${name}_tests PRIVATE bt6_test_main)
    endif()
    if(arg_SHIPPED)
        add_dependencies(${name}_tests shipped_data)
    endif()
    # Options added to the test preset's own, for these tests only.
    set(properties)
    if(arg_TSAN_OPTIONS AND BT6_SANITIZE MATCHES "thread")
        list(APPEND properties ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_append: ${arg_TSAN_OPTIONS}")
    endif()
    if(arg_ALONE)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    set(discovery ${name}_tests TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
    if(arg_ALONE_TESTS)
        gtest_discover_tests(${discovery} TEST_FILTER "${arg_ALONE_TESTS}" TEST_LIST ${name}_alone_tests
            PROPERTIES ${properties} RUN_SERIAL TRUE)
        list(APPEND discovery TEST_FILTER "-${arg_ALONE_TESTS}")
    endif()
    if(properties)
        list(PREPEND properties PROPERTIES)
    endif()
    gtest_discover_tests(${discovery} ${properties})
endfunction()
