# Completes the plug-in description the framework writes into an LV2 bundle's dsp.ttl: the plug-in
# class hosts file it under, and the licence. Everything else stays as the framework wrote it. Running
# it again on a completed file changes nothing.
# Usage: cmake -DTTL_FILE=<bundle>/dsp.ttl -DPLUGIN_CLASS=lv2:ParaEQPlugin -DLICENSE_URI=<uri> -P LV2Metadata.cmake
file(READ "${TTL_FILE}" ttl)

set(generated_class "\ta lv2:Plugin ;\n")
set(completed_class "\ta lv2:Plugin , ${PLUGIN_CLASS} ;\n\tdoap:license <${LICENSE_URI}> ;\n")

string(FIND "${ttl}" "${completed_class}" already_completed)
if(NOT already_completed EQUAL -1)
    return()
endif()

string(FIND "${ttl}" "${generated_class}" first)
string(FIND "${ttl}" "${generated_class}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${TTL_FILE} does not declare the plug-in's class in exactly one line as expected")
endif()

string(REPLACE "${generated_class}" "${completed_class}" ttl "${ttl}")
file(WRITE "${TTL_FILE}" "${ttl}")
