#pragma once

#include "LevelFollower.h"
#include "StereoBiquad.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

// The level and phase meters: five followers and the values they publish to the editor. The four level
// followers (input left and right, output left and right) run side by side in the lanes of one vector,
// each lane following exactly as a single follower does; the phase follower follows the output
// channels' difference relative to their level, 0 in phase and towards 1 when opposed.
//
// Threads: a Pass runs on the audio thread; the published values are read and zeroed, and the release
// time set, from any thread without waiting.
class MeterBank
{
public:
    // The published meter values, in order.
    enum Meter
    {
        inputLeft,
        inputRight,
        outputLeft,
        outputRight,
        phase,
        numMeters
    };

    // Attack times of the level followers and of the phase follower.
    static constexpr float levelAttackMs = 10.0f;
    static constexpr float phaseAttackMs = 50.0f;

    explicit MeterBank (float sampleRate);

    MeterBank (const MeterBank&) = delete;
    MeterBank& operator= (const MeterBank&) = delete;

    // Release time of all five followers; their attack times stay as above.
    void setReleaseTime (float milliseconds) noexcept;

    float getValue (Meter meter) const noexcept { return values[meter].load (std::memory_order_relaxed); }
    const LevelFollower& getFollower (Meter meter) const noexcept { return followers[meter]; }
    void zeroValues() noexcept;

    // Audio thread: the metering of one block. Takes the followers' state in, follows frame by frame
    // and publishes the values at the end.
    class Pass
    {
    public:
        explicit Pass (MeterBank& bankToRun) noexcept;

        Pass (const Pass&) = delete;
        Pass& operator= (const Pass&) = delete;

        // One frame: `levels` holds input left, input right, output left and output right; the phase
        // follows `outputDifference`, the left output minus the right.
        void add (StereoFrame levelInputs, float outputDifference) noexcept
        {
            magnitudes = absolute (levelInputs);
            levels = follow (levels, magnitudes, attacks, releases);

            const float sum = levels[outputLeft] + levels[outputRight];
            const float scale = sum < quietOutput ? 0.0f : 1.0f / (sum + divisionGuard);
            phaseInput = std::abs (outputDifference * scale);
            phaseLevel = LevelFollower::follow (phaseLevel, phaseInput, phaseAttack, phaseRelease);
        }

        // Stores the followers' state and publishes the five values.
        void publish() noexcept;

    private:
        using LaneMask = std::int32_t __attribute__ ((vector_size (16)));

        // Below this summed output level the phase figure is 0: too quiet to compare the channels.
        static constexpr float quietOutput = 0.001f;

        // Keeps the division finite for a summed level just above the quiet threshold.
        static constexpr float divisionGuard = 1.0e-8f;

        static StereoFrame absolute (StereoFrame v) noexcept
        {
            return reinterpret_cast<StereoFrame> (
                reinterpret_cast<LaneMask> (v) & LaneMask { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff });
        }

        // Four followers at once: each lane rises with its attack and falls with its release coefficient.
        static StereoFrame follow (StereoFrame levels, StereoFrame magnitudes, StereoFrame attacks,
                                   StereoFrame releases) noexcept
        {
            const LaneMask rising = magnitudes > levels;
            const auto coefficients =
                reinterpret_cast<StereoFrame> ((rising & reinterpret_cast<LaneMask> (attacks)) |
                                               (~rising & reinterpret_cast<LaneMask> (releases)));
            return magnitudes + (levels - magnitudes) * coefficients;
        }

        MeterBank& bank;
        const StereoFrame attacks, releases;
        StereoFrame levels;
        StereoFrame magnitudes {};
        float phaseLevel, phaseInput;
        const float phaseAttack, phaseRelease;
    };

private:
    std::array<LevelFollower, numMeters> followers;
    std::array<std::atomic<float>, numMeters> values {};
};
