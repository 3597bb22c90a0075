# Fails when the framework's VST3 client is no longer the file StateTrailer.diff was made against.
# Usage: cmake -DFILE=<the framework's juce_VST3_Wrapper.cpp> -DSHA256=<its recorded hash> -P CheckClientSource.cmake
file(SHA256 "${FILE}" actual)
if(NOT actual STREQUAL SHA256)
    message(FATAL_ERROR "${FILE} has changed (SHA-256 ${actual}, the patch was made against ${SHA256}): "
                        "check source/vst3/StateTrailer.diff against it, then record its hash in "
                        "source/vst3/PatchedClient.cmake")
endif()
message(STATUS "${FILE}: SHA-256 as recorded")
