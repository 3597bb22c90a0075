#pragma once

#include <atomic>

#include <pthread.h>

// Counts the child processes this process starts with fork (the handler runs in the parent of every
// fork; a child started by posix_spawn copies nothing of the process and runs no handler). Header only,
// so that a host program that does not link the plug-in's code counts too.
namespace test
{
inline std::atomic<int> forksSoFar { 0 };

inline void noteFork()
{
    ++forksSoFar;
}

// Starts counting, once per process; whether the count is kept.
inline bool countForks()
{
    static const bool registered = pthread_atfork (nullptr, noteFork, nullptr) == 0;
    return registered;
}
} // namespace test
