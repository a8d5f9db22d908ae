# JUCE 8, compiled once from its module sources into two libraries:
#   juce_base   strings, files, threads, the message loop, MIDI, audio files
#   juce_gui    graphics, components, audio processors and devices

set(JUCE_DIR "$ENV{JUCE_DIR}" CACHE PATH "A JUCE 8 folder (the one that holds modules/); empty finds or fetches one")
if(JUCE_DIR)
    set(juce_root "${JUCE_DIR}")
else()
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/find-juce"
        OUTPUT_VARIABLE juce_root OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(JUCE_MODULES "${juce_root}/modules")
if(NOT EXISTS "${JUCE_MODULES}/juce_core/juce_core.h")
    message(FATAL_ERROR "${juce_root} does not hold JUCE's modules folder.")
endif()

set(juce_base_modules core events data_structures audio_basics audio_formats)
set(juce_gui_modules graphics gui_basics gui_extra audio_processors audio_devices audio_utils)

add_library(juce_config INTERFACE)
target_include_directories(juce_config SYSTEM INTERFACE
    "${JUCE_MODULES}" "${JUCE_MODULES}/juce_audio_processors/format_types/VST3_SDK")
target_compile_definitions(juce_config INTERFACE
    LINUX=1 JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_STANDALONE_APPLICATION=0 JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_WEB_BROWSER=0 JUCE_USE_CURL=1 JUCE_ALSA=1 JUCE_JACK=1 JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_PLUGINHOST_VST3=1 JUCE_VST3_CAN_REPLACE_VST2=0 JUCE_MODAL_LOOPS_PERMITTED=1)
foreach(module IN LISTS juce_base_modules juce_gui_modules)
    target_compile_definitions(juce_config INTERFACE JUCE_MODULE_AVAILABLE_juce_${module}=1)
endforeach()

function(bt6_juce_library name)
    list(TRANSFORM ARGN REPLACE "(.+)" "${JUCE_MODULES}/juce_\\1/juce_\\1.cpp" OUTPUT_VARIABLE sources)
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE -w)
    if(BT6_SANITIZE MATCHES "undefined")
        # JUCE numbers a file's unnamed channels upwards from discreteChannel0, past the end of its ChannelType.
        target_compile_options(${name} PRIVATE -fno-sanitize=enum)
    endif()
    target_link_libraries(${name} PUBLIC juce_config)
endfunction()

bt6_juce_library(juce_base ${juce_base_modules})
target_sources(juce_base PRIVATE "${JUCE_MODULES}/juce_core/juce_core_CompilationTime.cpp")
target_link_libraries(juce_base PRIVATE PkgConfig::JuceBase Threads::Threads ${CMAKE_DL_LIBS})

bt6_juce_library(juce_gui ${juce_gui_modules})
target_sources(juce_gui PRIVATE
    "${JUCE_MODULES}/juce_graphics/juce_graphics_Harfbuzz.cpp" "${JUCE_MODULES}/juce_graphics/juce_graphics_Sheenbidi.c")
target_link_libraries(juce_gui PUBLIC juce_base PRIVATE PkgConfig::JuceGui)

# What a plug-in's wrapper is compiled with: our own message thread for it, found before JUCE's, which would reach
# for a display as the plug-in loads (src/app/wrapper says more).
add_library(juce_plugin_wrapper INTERFACE)
target_include_directories(juce_plugin_wrapper INTERFACE "${PROJECT_SOURCE_DIR}/src/app/wrapper")
