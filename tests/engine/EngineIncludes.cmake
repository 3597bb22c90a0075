cmake_minimum_required(VERSION 3.22)

# Fails when the engine reaches GUI code: a file in source/engine, or a project header it includes (at
# any depth), includes the framework's GUI modules or a header from the editor or the display.
# Usage: cmake -DSOURCE_DIR=<source/> -P EngineIncludes.cmake
set(forbidden "juce_gui_basics|juce_gui_extra|juce_graphics|juce_opengl|display/|editor/")

file(GLOB pending "${SOURCE_DIR}/engine/*.h" "${SOURCE_DIR}/engine/*.cpp")
set(seen "")
set(faults "")

while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
        continue()
    endif()
    list(APPEND seen "${file}")
    get_filename_component(folder "${file}" DIRECTORY)

    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
        if(name MATCHES "${forbidden}")
            list(APPEND faults "${file}: ${name}")
        elseif(EXISTS "${folder}/${name}")
            list(APPEND pending "${folder}/${name}")
        elseif(EXISTS "${SOURCE_DIR}/${name}")
            list(APPEND pending "${SOURCE_DIR}/${name}")
        endif()
    endforeach()
endwhile()

if(faults)
    list(JOIN faults "\n  " report)
    message(FATAL_ERROR "The engine includes GUI code:\n  ${report}")
endif()
list(LENGTH seen count)
message(STATUS "${count} engine files and the headers they include: no GUI code")
