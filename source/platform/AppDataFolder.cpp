/*
 * Builds the path by appending two nested folder names to the user's application-data location;
 * nothing is created on disk.
 */
#include "platform/AppDataFolder.h"

juce::File AppDataFolder::get()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Brelvanox")
        .getChildFile ("ZorTavelo");
}
