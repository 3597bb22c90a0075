# Patched copies of framework source files, compiled in place of the framework's own.
#
# Every patch is applied to a fresh copy at every configure and must apply exactly; the framework's file
# must also still be the one the patch was made against (a test named after the copy checks its SHA-256,
# which catches a change the patch would still apply to). Each copy goes to ZT_PATCHED_FRAMEWORK_FILES as
# <test name>|<framework file>|<sha256> for that test.

# zt_patch_framework_file(<framework file> <patch> <copy> <test name> <sha256>)
function(zt_patch_framework_file framework_file patch_file patched test_name sha256)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}"
                                                                         "${framework_file}")
    find_program(ZT_PATCH patch REQUIRED)
    get_filename_component(patched_folder "${patched}" DIRECTORY)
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
    set_property(GLOBAL APPEND PROPERTY ZT_PATCHED_FRAMEWORK_FILES "${test_name}|${framework_file}|${sha256}")
endfunction()

# zt_replace_interface_source(<library> <source> <replacement>): <library> lists <replacement> where it
# listed <source> for the targets linking it to compile.
function(zt_replace_interface_source library source replacement)
    get_target_property(sources ${library} INTERFACE_SOURCES)
    list(FIND sources "${source}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "${library} does not list ${source}: '${sources}'")
    endif()
    list(REMOVE_AT sources ${index})
    list(INSERT sources ${index} "${replacement}")
    set_property(TARGET ${library} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# zt_compile_patched_client(<format> <client file> <patch> <sha256> <our source>)
#
# The plug-in of <format> compiles a patched copy of one file of the framework's plug-in client
# (<client file>, relative to juce_audio_plugin_client/) in place of the framework's own: <our source>
# includes the copy, and replaces the framework's client source in the format's library. The test is
# <format>_client_source.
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
    zt_patch_framework_file("${framework_file}" "${patch_file}" "${patched}" ${lower_format}_client_source
                            ${sha256})

    # The framework's format library lists the client sources of every format for the plug-in to compile
    # (only its own format's compiles to anything); ours replaces this format's.
    zt_replace_interface_source(juce_audio_plugin_client_${format}
        "${client_folder}/juce_audio_plugin_client_${format}.cpp" "${our_client}")
    set_source_files_properties("${our_client}" TARGET_DIRECTORY ZorTavelo_${format}
        PROPERTIES
            # The framework's code, like its module sources (zt_silence_juce_warnings).
            COMPILE_OPTIONS -w
            INCLUDE_DIRECTORIES "${patched_folder};${file_folder}"
            OBJECT_DEPENDS "${patched}")
endfunction()

# zt_compile_patched_module(<module> <file> <patch> <sha256> <consumer>)
#
# <consumer> (a target linking <module>) compiles the module from a copy of its source in the build tree
# (<tree>/<module>/) that includes a patched copy of <file> (relative to the module's folder); every other
# target linking the module compiles the framework's own. The module's other files are found in the
# framework's folder. The test is <module>_source.
function(zt_compile_patched_module module file patch_file sha256 consumer)
    set(module_folder "${JUCE_MODULES_DIR}/${module}")
    set(copy_folder "${CMAKE_BINARY_DIR}/${module}")
    set(framework_source "${module_folder}/${module}.cpp")
    set(copied_source "${copy_folder}/${module}.cpp")
    zt_patch_framework_file("${module_folder}/${file}" "${patch_file}" "${copy_folder}/${file}" ${module}_source
                            ${sha256})
    file(COPY_FILE "${framework_source}" "${copied_source}" ONLY_IF_DIFFERENT)

    zt_replace_interface_source(${module} "${framework_source}"
        "$<IF:$<BOOL:$<TARGET_PROPERTY:ZT_PATCHED_${module}>>,${copied_source},${framework_source}>")
    set_property(TARGET ${consumer} PROPERTY ZT_PATCHED_${module} ON)
    set_source_files_properties("${copied_source}" TARGET_DIRECTORY ${consumer}
        PROPERTIES
            COMPILE_OPTIONS "-w;-iquote;${module_folder}"
            OBJECT_DEPENDS "${copy_folder}/${file}")
endfunction()
