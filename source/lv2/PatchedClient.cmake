# The LV2 plug-in compiles a patched copy of the framework's LV2 client (StateText.diff: its restore of a
# saved state sized its buffer from the number the host's text begins with, as given).
zt_compile_patched_client(LV2 LV2/juce_LV2_Client.cpp "${CMAKE_CURRENT_LIST_DIR}/StateText.diff"
    7cbca4accdbd9401b686ef063ce8cf7ef3315d8de2d948a4071ad03ef85e64d0 "${CMAKE_CURRENT_LIST_DIR}/Lv2Client.cpp")
