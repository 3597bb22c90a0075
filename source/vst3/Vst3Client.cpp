// The framework's VST3 client, compiled from the copy that PatchedClient.cmake patches in the build tree:
// its restore of a saved state splits off the framework's trailer with Vst3StateTrailer, which checks
// every length against the bytes given. The copy's own includes resolve in the framework's folder.
#include "input/Vst3StateTrailer.h"

#include <juce_VST3_Wrapper.cpp>
