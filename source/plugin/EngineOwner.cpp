#include "plugin/EngineOwner.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// How long a release sleeps between looks at the Uses it waits for: a Use lasts one audio block at most.
constexpr auto pollInterval = std::chrono::microseconds (100);
} // namespace

EngineOwner::Use::Use (const EngineOwner& o) noexcept
    : owner (o)
{
    // Counted in the slot of the epoch that is current once counted; only then is the pointer read.
    for (;;)
    {
        const unsigned e = owner.epoch.load (std::memory_order_seq_cst);
        slot = e & 1u;
        owner.openUses[slot].fetch_add (1, std::memory_order_seq_cst);
        if (owner.epoch.load (std::memory_order_seq_cst) == e)
            break;
        owner.openUses[slot].fetch_sub (1, std::memory_order_seq_cst);
    }

    engine = owner.currentEngine.load (std::memory_order_seq_cst);
}

EngineOwner::Use::~Use()
{
    owner.openUses[slot].fetch_sub (1, std::memory_order_seq_cst);
}

EngineOwner::EngineOwner (std::unique_ptr<EQEngine> first)
{
    install (std::move (first));
}

EngineOwner::~EngineOwner()
{
    currentEngine.store (nullptr);
    const std::lock_guard<std::mutex> guard (lock);
    engines.clear();
}

void EngineOwner::install (std::unique_ptr<EQEngine> engine)
{
    jassert (engine != nullptr);

    const std::lock_guard<std::mutex> guard (lock);
    currentEngine.store (engine.get(), std::memory_order_seq_cst);
    engines.push_back (std::move (engine));
}

EQEngine* EngineOwner::bindEditor()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    const std::lock_guard<std::mutex> guard (lock);
    editorEngine = current();
    return editorEngine;
}

void EngineOwner::unbindEditor()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    const std::lock_guard<std::mutex> guard (lock);
    editorEngine = nullptr;
}

std::vector<std::unique_ptr<EQEngine>> EngineOwner::takeUnreachable()
{
    // Under the lock no engine can be installed, so the current one read here stays the newest, and an
    // engine that is not current now never will be again.
    const EQEngine* const newest = current();
    const auto reachable = [&] (const std::unique_ptr<EQEngine>& engine)
    { return engine.get() == newest || engine.get() == editorEngine; };

    const auto firstUnreachable = std::stable_partition (engines.begin(), engines.end(), reachable);
    std::vector<std::unique_ptr<EQEngine>> unreachable;
    std::move (firstUnreachable, engines.end(), std::back_inserter (unreachable));
    engines.erase (firstUnreachable, engines.end());
    return unreachable;
}

void EngineOwner::waitForUsesOfPreviousEpoch() const noexcept
{
    const unsigned previousSlot = (epoch.load (std::memory_order_seq_cst) + 1u) & 1u;
    while (openUses[previousSlot].load (std::memory_order_seq_cst) != 0)
        std::this_thread::sleep_for (pollInterval);
}

void EngineOwner::releaseUnreachable()
{
    // Releases never overlap: a Use counted before this epoch began was counted in the previous slot,
    // and every Use of the epochs before that has closed while an earlier release waited.
    const std::lock_guard<std::mutex> guard (lock);
    auto unreachable = takeUnreachable();
    if (unreachable.empty())
        return;

    epoch.fetch_add (1, std::memory_order_seq_cst);
    waitForUsesOfPreviousEpoch();
    unreachable.clear();
}

size_t EngineOwner::numEngines() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return engines.size();
}
