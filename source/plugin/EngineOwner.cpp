#include "plugin/EngineOwner.h"

#include <algorithm>

namespace
{
// How often the message thread looks whether engines set aside can be freed.
constexpr int retryIntervalMs = 20;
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
    stopTimer();
    currentEngine.store (nullptr);
    awaitingEndOfEpoch.clear();

    const std::lock_guard<std::mutex> lock (enginesLock);
    engines.clear();
}

void EngineOwner::install (std::unique_ptr<EQEngine> engine)
{
    jassert (engine != nullptr);

    const std::lock_guard<std::mutex> lock (enginesLock);
    currentEngine.store (engine.get(), std::memory_order_seq_cst);
    engines.push_back (std::move (engine));
}

EQEngine* EngineOwner::bindEditor()
{
    JUCE_ASSERT_MESSAGE_THREAD
    editorEngine = current();
    return editorEngine;
}

void EngineOwner::unbindEditor()
{
    JUCE_ASSERT_MESSAGE_THREAD
    editorEngine = nullptr;
}

bool EngineOwner::previousEpochHasEnded() const noexcept
{
    const unsigned previousSlot = (epoch.load (std::memory_order_seq_cst) + 1u) & 1u;
    return openUses[previousSlot].load (std::memory_order_seq_cst) == 0;
}

void EngineOwner::setAsideUnreachable()
{
    // Under the lock no engine can be installed, so the current one read here stays the newest, and an
    // engine that is not current now never will be again.
    const std::lock_guard<std::mutex> lock (enginesLock);
    const EQEngine* const newest = current();

    const auto reachable = [&] (const std::unique_ptr<EQEngine>& engine)
    { return engine.get() == newest || engine.get() == editorEngine; };

    const auto firstUnreachable = std::stable_partition (engines.begin(), engines.end(), reachable);
    std::move (firstUnreachable, engines.end(), std::back_inserter (awaitingEndOfEpoch));
    engines.erase (firstUnreachable, engines.end());
}

void EngineOwner::releaseUnreachable()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Engines set aside earlier go once the epoch before theirs has ended; only then may a new epoch
    // begin, so that a slot never holds Uses of two epochs.
    if (! awaitingEndOfEpoch.empty())
    {
        if (! previousEpochHasEnded())
            return startTimer (retryIntervalMs);

        awaitingEndOfEpoch.clear();
    }

    setAsideUnreachable();

    if (awaitingEndOfEpoch.empty())
        return stopTimer();

    epoch.fetch_add (1, std::memory_order_seq_cst);

    if (previousEpochHasEnded())
    {
        awaitingEndOfEpoch.clear();
        return stopTimer();
    }

    startTimer (retryIntervalMs);
}

size_t EngineOwner::numEngines() const
{
    const std::lock_guard<std::mutex> lock (enginesLock);
    return engines.size() + awaitingEndOfEpoch.size();
}

void EngineOwner::timerCallback()
{
    releaseUnreachable();
}
