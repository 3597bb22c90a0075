// The framework's LV2 client, compiled from the copy that PatchedClient.cmake patches in the build tree:
// its restore of a saved state decodes the host's text with Lv2StateText, which checks the size the text
// begins with against the text. The copy's own includes resolve in the framework's folder.
#include "input/Lv2StateText.h"

#include <juce_LV2_Client.cpp>
