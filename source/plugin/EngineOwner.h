#pragma once

#include "engine/EQEngine.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// Owns the processor's engines and frees a replaced one once nothing can reach it, whatever the threads.
//
// An engine can be reached from two places: the current-engine pointer, which any thread reads through
// a Use (the audio thread, a host's automation thread, prepareToPlay), and the editor, which is bound to
// one engine. An engine that is neither current nor the editor's can only still be held by a Use opened
// before it was replaced. Uses are counted in two slots, one for each parity of an epoch number.
// `releaseUnreachable` sets the unreachable engines aside, starts a new epoch and frees them once the
// previous epoch's slot is empty, that is once every Use that could have read their pointer has closed.
// It returns only then: nothing is left for later, so no timer or posted work of ours frees an engine,
// and an engine is never freed by two threads. Uses never wait; a release waits for them, at most for
// the rest of one audio block, and is never called while its own thread holds a Use.
class EngineOwner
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
    // No Use may be open any more: the host has stopped calling the processor.
    ~EngineOwner();

    // Any thread: makes the engine current. The one it replaces stays until it is released.
    void install (std::unique_ptr<EQEngine> engine);

    // The current engine, never null. Without a Use it may only be used while the editor is bound to it.
    EQEngine* current() const noexcept { return currentEngine.load (std::memory_order_seq_cst); }

    // The message thread, or a thread that holds the message manager's lock: the editor is bound to the
    // current engine from now on, which is returned; or to none.
    EQEngine* bindEditor();
    void unbindEditor();

    // Any thread but the audio thread, holding no Use: frees every engine that nothing can reach.
    void releaseUnreachable();

    // How many engines are alive, for tests.
    size_t numEngines() const;

private:
    std::vector<std::unique_ptr<EQEngine>> takeUnreachable();
    void waitForUsesOfPreviousEpoch() const noexcept;

    std::atomic<EQEngine*> currentEngine { nullptr };

    mutable std::atomic<unsigned> epoch { 0 };
    mutable std::array<std::atomic<int>, 2> openUses {};

    // One installation, binding or release at a time; guards the two members below.
    mutable std::mutex lock;
    EQEngine* editorEngine = nullptr;
    std::vector<std::unique_ptr<EQEngine>> engines;

    JUCE_DECLARE_NON_COPYABLE (EngineOwner)
};
