# The VST3 plug-in compiles a patched copy of the framework's VST3 client in place of the framework's
# own (StateTrailer.diff: its restore of a saved state takes the trailer's length on trust).
#
# The patch is applied to a fresh copy at every configure and must apply exactly; the framework's file
# must also still be the one the patch was made against (the vst3_client_source test checks its
# SHA-256, which catches a change that the patch would still apply to).
set(ZT_VST3_CLIENT_SOURCE "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(ZT_VST3_CLIENT_SHA256 "394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9")

if(NOT TARGET ZorTavelo_VST3)
    return()
endif()

set(patch_file "${CMAKE_CURRENT_LIST_DIR}/StateTrailer.diff")
set(patched_folder "${CMAKE_BINARY_DIR}/vst3_client")
set(patched "${patched_folder}/juce_VST3_Wrapper.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}" "${ZT_VST3_CLIENT_SOURCE}")

find_program(ZT_PATCH patch REQUIRED)
file(MAKE_DIRECTORY "${patched_folder}")
execute_process(
    COMMAND "${ZT_PATCH}" --fuzz=0 --quiet --reject-file=- --output=${patched}.new "${ZT_VST3_CLIENT_SOURCE}"
            "${patch_file}"
    RESULT_VARIABLE patch_result
    OUTPUT_VARIABLE patch_output
    ERROR_VARIABLE patch_output)
if(NOT patch_result EQUAL 0)
    message(FATAL_ERROR "${patch_file} does not apply to ${ZT_VST3_CLIENT_SOURCE}:\n${patch_output}")
endif()
# Replaced only when it changed, so that a configure alone rebuilds nothing.
file(COPY_FILE "${patched}.new" "${patched}" ONLY_IF_DIFFERENT)
file(REMOVE "${patched}.new")

# The framework's VST3 format library lists the client sources of every format for the plug-in to compile
# (only its own format's compiles to anything); ours replaces the VST3 one.
set(framework_client "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(our_client "${CMAKE_CURRENT_LIST_DIR}/Vst3Client.cpp")
get_target_property(client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND client_sources "${framework_client}" client_index)
if(client_index EQUAL -1)
    message(FATAL_ERROR "juce_audio_plugin_client_VST3 does not list ${framework_client}: '${client_sources}'")
endif()
list(REMOVE_AT client_sources ${client_index})
list(INSERT client_sources ${client_index} "${our_client}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${client_sources}")
set_source_files_properties("${our_client}" TARGET_DIRECTORY ZorTavelo_VST3
    PROPERTIES
        # The framework's code, like its module sources (zt_silence_juce_warnings).
        COMPILE_OPTIONS -w
        INCLUDE_DIRECTORIES "${patched_folder};${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3"
        OBJECT_DEPENDS "${patched}")
