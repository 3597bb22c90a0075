# zt_compile_patched_client(<format> <client file> <patch> <sha256> <our source>)
#
# The plug-in of <format> compiles a patched copy of one file of the framework's plug-in client
# (<client file>, relative to juce_audio_plugin_client/) in place of the framework's own: <our source>
# includes the copy, and replaces the framework's client source in the format's library.
#
# The patch is applied to a fresh copy at every configure and must apply exactly; the framework's file
# must also still be the one the patch was made against (the <format>_client_source test checks its
# SHA-256, which catches a change the patch would still apply to). The folder of the patched copy goes
# to ZT_PATCHED_CLIENTS as <format>;<framework file>;<sha256> for that test.
function(zt_compile_patched_client format client_file patch_file sha256 our_client)
    if(NOT TARGET ZorTavelo_${format})
        return()
    endif()

    set(client_folder "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(framework_file "${client_folder}/${client_file}")
    get_filename_component(file_name "${client_file}" NAME)
    get_filename_component(file_folder "${framework_file}" DIRECTORY)
    string(TOLOWER "${format}" lower_format)
    set(patched_folder "${CMAKE_BINARY_DIR}/${lower_format}_client")
    set(patched "${patched_folder}/${file_name}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}"
                                                                         "${framework_file}")

    find_program(ZT_PATCH patch REQUIRED)
    file(MAKE_DIRECTORY "${patched_folder}")
    execute_process(
        COMMAND "${ZT_PATCH}" --fuzz=0 --quiet --reject-file=- --output=${patched}.new "${framework_file}"
                "${patch_file}"
        RESULT_VARIABLE patch_result
        OUTPUT_VARIABLE patch_output
        ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
        message(FATAL_ERROR "${patch_file} does not apply to ${framework_file}:\n${patch_output}")
    endif()
    # Replaced only when it changed, so that a configure alone rebuilds nothing.
    file(COPY_FILE "${patched}.new" "${patched}" ONLY_IF_DIFFERENT)
    file(REMOVE "${patched}.new")

    # The framework's format library lists the client sources of every format for the plug-in to compile
    # (only its own format's compiles to anything); ours replaces this format's.
    set(library juce_audio_plugin_client_${format})
    set(framework_client "${client_folder}/juce_audio_plugin_client_${format}.cpp")
    get_target_property(client_sources ${library} INTERFACE_SOURCES)
    list(FIND client_sources "${framework_client}" client_index)
    if(client_index EQUAL -1)
        message(FATAL_ERROR "${library} does not list ${framework_client}: '${client_sources}'")
    endif()
    list(REMOVE_AT client_sources ${client_index})
    list(INSERT client_sources ${client_index} "${our_client}")
    set_property(TARGET ${library} PROPERTY INTERFACE_SOURCES "${client_sources}")
    set_source_files_properties("${our_client}" TARGET_DIRECTORY ZorTavelo_${format}
        PROPERTIES
            # The framework's code, like its module sources (zt_silence_juce_warnings).
            COMPILE_OPTIONS -w
            INCLUDE_DIRECTORIES "${patched_folder};${file_folder}"
            OBJECT_DEPENDS "${patched}")

    set_property(GLOBAL APPEND PROPERTY ZT_PATCHED_CLIENTS "${format}|${framework_file}|${sha256}")
endfunction()
