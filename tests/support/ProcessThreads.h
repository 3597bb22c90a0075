#pragma once

#include <juce_core/juce_core.h>

namespace test
{
// How many threads of this process run under the given name, as the system lists them right now.
inline int countThreadsNamed (const juce::String& name)
{
    int count = 0;
    for (const auto& task :
         juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trimEnd() == name)
            ++count;
    return count;
}
} // namespace test
