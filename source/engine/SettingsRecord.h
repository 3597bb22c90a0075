#pragma once

#include "model/EQSettings.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

// The engine's settings record, shared between the threads that change parameters (the message thread,
// a host's automation or audio thread) and the editor's timers that read it. Each four-byte field is an
// atomic word: readers copy the record without ever making a writer wait, and a writer stores only the
// words it changed, so two writers changing different fields never undo each other.
class SettingsRecord
{
public:
    static constexpr size_t numWords = sizeof (EQSettings) / sizeof (std::uint32_t);

    explicit SettingsRecord (const EQSettings& initial) noexcept { store (initial); }

    // Any thread. Every field holds a value that was stored in it.
    EQSettings load() const noexcept
    {
        std::array<std::uint32_t, numWords> copy;
        for (size_t i = 0; i < numWords; ++i)
            copy[i] = words[i].load (std::memory_order_relaxed);

        EQSettings settings {};
        std::memcpy (static_cast<void*> (&settings), copy.data(), sizeof (settings));
        return settings;
    }

    // Any thread: replaces every field.
    void store (const EQSettings& settings) noexcept
    {
        std::array<std::uint32_t, numWords> copy;
        std::memcpy (copy.data(), &settings, sizeof (settings));
        for (size_t i = 0; i < numWords; ++i)
            words[i].store (copy[i], std::memory_order_relaxed);
    }

    // Any thread: edit changes a copy of the record; the fields it changed are stored.
    template <typename Edit>
    void modify (Edit&& edit) noexcept
    {
        const EQSettings before = load();
        EQSettings after = before;
        edit (after);

        std::array<std::uint32_t, numWords> old, changed;
        std::memcpy (old.data(), &before, sizeof (before));
        std::memcpy (changed.data(), &after, sizeof (after));
        for (size_t i = 0; i < numWords; ++i)
            if (changed[i] != old[i])
                words[i].store (changed[i], std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<std::uint32_t>, numWords> words {};

    static_assert (sizeof (EQSettings) % sizeof (std::uint32_t) == 0);
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
};
