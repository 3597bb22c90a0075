#pragma once

#include <atomic>
#include <cmath>

// An envelope follower: rises towards its input with the attack coefficient and falls with the release
// coefficient. The value belongs to the audio thread; the coefficients may be changed from the message
// thread at any time.
struct LevelFollower
{
    // Audio thread, per sample.
    static float follow (float value, float magnitude, float attack, float release) noexcept
    {
        return magnitude + (value - magnitude) * (magnitude > value ? attack : release);
    }

    // Coefficients that close 99 % of a step within the given time.
    static float coefficientFor (float milliseconds, float sampleRate) noexcept
    {
        static const float ln001 = std::log (0.01f);
        return std::exp (ln001 / (sampleRate * milliseconds * 0.001f));
    }

    void setTimes (float attackMs, float releaseMs) noexcept
    {
        attack.store (coefficientFor (attackMs, sampleRate), std::memory_order_relaxed);
        release.store (coefficientFor (releaseMs, sampleRate), std::memory_order_relaxed);
    }

    float value = 0.0f;
    float lastInput = 0.0f;
    std::atomic<float> attack { 0.0f };
    std::atomic<float> release { 0.0f };
    float sampleRate = 44100.0f;
};
