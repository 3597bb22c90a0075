# Completes the files the framework writes into an LV2 bundle. In dsp.ttl: the plug-in class hosts file
# it under and the licence, and no empty address where the maker has none (the framework writes
# "foaf:mbox <>" for a maker without an e-mail address). In ui.ttl: no ui:resize, which hosts need not
# be told about (the user interface answers for it all the same) and which checkers flag as
# deprecated. Everything else stays as the framework wrote it. Running it again on completed files
# changes nothing.
# Usage: cmake -DBUNDLE=<bundle folder> -DPLUGIN_CLASS=lv2:ParaEQPlugin -DLICENSE_URI=<uri> -P LV2Metadata.cmake

# Replaces `from` by `to` in `text`, failing unless `from` occurs exactly once or `to` is there already.
function(zt_replace_once text_variable from to file)
    set(text "${${text_variable}}")
    string(FIND "${text}" "${to}" done)
    if(NOT to STREQUAL "" AND NOT done EQUAL -1)
        return()
    endif()
    string(FIND "${text}" "${from}" first)
    string(FIND "${text}" "${from}" last REVERSE)
    if(first EQUAL -1 AND to STREQUAL "")
        return()
    endif()
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${file} does not hold exactly one '${from}' as expected")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

set(dsp_file "${BUNDLE}/dsp.ttl")
file(READ "${dsp_file}" dsp)
zt_replace_once(dsp "\ta lv2:Plugin ;\n"
    "\ta lv2:Plugin , ${PLUGIN_CLASS} ;\n\tdoap:license <${LICENSE_URI}> ;\n" "${dsp_file}")
zt_replace_once(dsp "\t\tfoaf:mbox <> ;\n" "" "${dsp_file}")
file(WRITE "${dsp_file}" "${dsp}")

set(ui_file "${BUNDLE}/ui.ttl")
if(EXISTS "${ui_file}")
    file(READ "${ui_file}" ui)
    zt_replace_once(ui "\t\tui:noUserResize ,\n\t\tui:resize ;\n" "\t\tui:noUserResize ;\n" "${ui_file}")
    zt_replace_once(ui "\t\tui:resize ,\n" "" "${ui_file}")
    file(WRITE "${ui_file}" "${ui}")
endif()
