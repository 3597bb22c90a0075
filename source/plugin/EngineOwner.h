#pragma once

#include "engine/EQEngine.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// Owns the processor's engines and decides when a replaced one may be freed.
//
// An engine can be reached from two places: the current-engine pointer, which any thread reads
// through a Use (the audio thread, a host's automation thread, prepareToPlay), and the editor, which
// is bound to one engine on the message thread. An engine that is neither current nor the editor's
// can only still be held by a Use opened before it was replaced. Uses are counted in two slots, one
// for each parity of an epoch number: the message thread sets aside the unreachable engines, starts a
// new epoch, and frees them once the previous epoch's slot is empty, that is once every Use that could
// have read their pointer has closed. Uses never wait for this; the message thread looks again every
// few milliseconds until the slot is empty.
class EngineOwner : private juce::Timer
{
public:
    // The engine current when the Use was opened, kept alive until it closes. Wait-free: one counter
    // up and one down; nothing is locked or allocated.
    class Use
    {
    public:
        explicit Use (const EngineOwner& owner) noexcept;
        ~Use();

        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;

        EQEngine& operator*() const noexcept { return *engine; }
        EQEngine* operator->() const noexcept { return engine; }

    private:
        const EngineOwner& owner;
        unsigned slot;
        EQEngine* engine;
    };

    explicit EngineOwner (std::unique_ptr<EQEngine> first);
    ~EngineOwner() override;

    // Any thread: makes the engine current. The one it replaces stays until it can be freed.
    void install (std::unique_ptr<EQEngine> engine);

    // The current engine, never null. Without a Use it may only be used on the message thread.
    EQEngine* current() const noexcept { return currentEngine.load (std::memory_order_seq_cst); }

    // Message thread: the editor is bound to the current engine from now on, which is returned; or to
    // none.
    EQEngine* bindEditor();
    void unbindEditor();

    // Message thread: frees every engine that nothing can reach any more.
    void releaseUnreachable();

    // How many engines are alive, for tests.
    size_t numEngines() const;

private:
    void timerCallback() override;
    void setAsideUnreachable();
    bool previousEpochHasEnded() const noexcept;

    std::atomic<EQEngine*> currentEngine { nullptr };
    EQEngine* editorEngine = nullptr;

    mutable std::atomic<unsigned> epoch { 0 };
    mutable std::array<std::atomic<int>, 2> openUses {};

    std::vector<std::unique_ptr<EQEngine>> engines;
    mutable std::mutex enginesLock;

    // Message thread: engines set aside when the current epoch began, freed when the previous ends.
    std::vector<std::unique_ptr<EQEngine>> awaitingEndOfEpoch;

    JUCE_DECLARE_NON_COPYABLE (EngineOwner)
};
