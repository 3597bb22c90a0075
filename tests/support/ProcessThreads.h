#pragma once

#include "support/Waiting.h"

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

// The number of threads with that name once the ones that have ended are gone from /proc: a joined
// thread has finished running, but the kernel may list it for a moment after the join returns.
inline int countThreadsNamedAfterJoin (const juce::String& name)
{
    pollUntil ([&] { return countThreadsNamed (name) == 0; }, 500);
    return countThreadsNamed (name);
}
} // namespace test
