# The VST3 plug-in compiles a patched copy of the framework's VST3 client (StateTrailer.diff: its restore
# of a saved state took the trailer's length on trust).
zt_compile_patched_client(VST3 VST3/juce_VST3_Wrapper.cpp "${CMAKE_CURRENT_LIST_DIR}/StateTrailer.diff"
    394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9 "${CMAKE_CURRENT_LIST_DIR}/Vst3Client.cpp")
