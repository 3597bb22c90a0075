# Fails when a framework file is no longer the file our patch of it was made against.
# Usage: cmake -DFILE=<the framework's file> -DSHA256=<its recorded hash> -P CheckClientSource.cmake
file(SHA256 "${FILE}" actual)
if(NOT actual STREQUAL SHA256)
    message(FATAL_ERROR "${FILE} has changed (SHA-256 ${actual}, the patch was made against ${SHA256}): "
                        "check our patch of it (the .diff in source/) against it, then record its hash in "
                        "the .cmake file beside that patch")
endif()
message(STATUS "${FILE}: SHA-256 as recorded")
