#pragma once

#include "LevelFollower.h"
#include "StereoBiquad.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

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
    // and publishes the values at the end. Input and output frames carry left and right in lanes 0
    // and 1. It is all inline, so that the state stays in registers.
    //
    // The level followers take each frame as it comes. The phase follower's input (the output
    // channels' difference over their summed level) is worked out for four frames at once, and the
    // phase follower then takes the four in order: the same steps as frame by frame, in a quarter
    // of the vector work for the input.
    class Pass
    {
    public:
        explicit Pass (MeterBank& bankToRun) noexcept
            : bank (bankToRun)
            , releases (loadLevelCoefficients (&LevelFollower::release))
            , attacksFromReleases (difference (loadLevelCoefficients (&LevelFollower::attack), releases))
            , phaseRelease (splat (bank.followers[phase].release.load (std::memory_order_relaxed)))
            , phaseAttackFromRelease (difference (
                  splat (bank.followers[phase].attack.load (std::memory_order_relaxed)), phaseRelease))
            , levels { bank.followers[inputLeft].value, bank.followers[inputRight].value,
                       bank.followers[outputLeft].value, bank.followers[outputRight].value }
            , phaseLevel (splat (bank.followers[phase].value))
        {
            // Nothing is pending yet: steps on the level itself leave it as it is.
            bank.phaseInputs.fill (phaseLevel[0]);
        }

        Pass (const Pass&) = delete;
        Pass& operator= (const Pass&) = delete;

        // One frame in and one out: the four level followers and the phase follower.
        void add (StereoFrame input, StereoFrame output) noexcept
        {
            const StereoFrame frame = join (input, output);
            const StereoFrame magnitudes = absolute (frame);
            bank.lastMagnitudes = magnitudes;
            levels = follow (levels, magnitudes, releases, attacksFromReleases);
            queuePhase (frame);
        }

        // A frame in with none out, or out with none in: the other followers stand still.
        void addInput (StereoFrame input) noexcept { addTo (inputLanes, input); }

        void addOutput (StereoFrame output) noexcept
        {
            const StereoFrame frame = join (output, output);
            addTo (outputLanes, frame);
            queuePhase (frame);
        }

        // Stores the followers' state and publishes the five values.
        void publish() noexcept
        {
            followQueuedPhase();

            for (size_t m = 0; m < phase; ++m)
            {
                bank.followers[m].value = levels[m];
                bank.followers[m].lastInput = bank.lastMagnitudes[m];
                bank.values[m].store (levels[m], std::memory_order_relaxed);
            }

            bank.followers[phase].value = phaseLevel[0];
            bank.values[phase].store (std::clamp (phaseLevel[0], 0.0f, 1.0f), std::memory_order_relaxed);
        }

    private:
        static constexpr FrameLanes inputLanes { -1, -1, 0, 0 };
        static constexpr FrameLanes outputLanes { 0, 0, -1, -1 };
        static constexpr int phaseBatch = 4;

        // Below this summed output level the phase figure is 0: too quiet to compare the channels.
        static constexpr float quietOutput = 0.001f;

        // Keeps the division finite for a summed level just above the quiet threshold.
        static constexpr float divisionGuard = 1.0e-8f;

        StereoFrame loadLevelCoefficients (std::atomic<float> LevelFollower::*coefficient) const noexcept
        {
            const auto& f = bank.followers;
            return StereoFrame { (f[0].*coefficient).load (std::memory_order_relaxed),
                                 (f[1].*coefficient).load (std::memory_order_relaxed),
                                 (f[2].*coefficient).load (std::memory_order_relaxed),
                                 (f[3].*coefficient).load (std::memory_order_relaxed) };
        }

        // Lanes 0-1 of `input`, then lanes 0-1 of `output`: laid out as the levels are.
        static StereoFrame join (StereoFrame input, StereoFrame output) noexcept
        {
            return __builtin_shufflevector (input, output, 0, 1, 4, 5);
        }

        // The bits that differ between two vectors: `b ^ difference (a, b)` is `a`.
        static StereoFrame difference (StereoFrame a, StereoFrame b) noexcept
        {
            return reinterpret_cast<StereoFrame> (reinterpret_cast<FrameLanes> (a) ^
                                                  reinterpret_cast<FrameLanes> (b));
        }

        static StereoFrame absolute (StereoFrame v) noexcept
        {
            return reinterpret_cast<StereoFrame> (
                reinterpret_cast<FrameLanes> (v) &
                FrameLanes { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff });
        }

        // Followers side by side, each lane exactly as LevelFollower::follow, without a branch: the
        // release coefficient, turned into the attack one where the magnitude is the greater, which
        // is where level - magnitude is negative (or -0 when flushed: the sign survives the flush).
        static StereoFrame follow (StereoFrame level, StereoFrame magnitude, StereoFrame release,
                                   StereoFrame attackFromRelease) noexcept
        {
            const StereoFrame fall = level - magnitude;
            const FrameLanes rising = reinterpret_cast<FrameLanes> (fall) >> 31;
            const auto coefficient =
                reinterpret_cast<StereoFrame> (reinterpret_cast<FrameLanes> (release) ^
                                               (rising & reinterpret_cast<FrameLanes> (attackFromRelease)));
            return magnitude + fall * coefficient;
        }

        void addTo (FrameLanes lanes, StereoFrame frame) noexcept
        {
            const StereoFrame magnitudes = absolute (frame);
            levels = selectLanes (lanes, follow (levels, magnitudes, releases, attacksFromReleases), levels);
            bank.lastMagnitudes = selectLanes (lanes, magnitudes, bank.lastMagnitudes);
        }

        // The phase follower takes one step per frame, as the level followers do, on an input worked
        // out four frames before: the frame's levels and samples wait in a queue until four are there,
        // and their four inputs are then worked out at once.
        void queuePhase (StereoFrame frame) noexcept
        {
            const auto slot = static_cast<size_t> (numQueued);
            followPhase (bank.phaseInputs[slot]);
            bank.queuedLevels[slot] = levels;
            bank.queuedFrames[slot] = frame;

            if (++numQueued == phaseBatch)
            {
                workOutPhaseInputs();
                numQueued = 0;
            }
        }

        // Steps over what is still pending: the inputs worked out last time and not yet followed, then
        // the queued frames.
        void followQueuedPhase() noexcept
        {
            for (int i = numQueued; i < phaseBatch; ++i)
                followPhase (bank.phaseInputs[static_cast<size_t> (i)]);

            workOutPhaseInputs();
            for (int i = 0; i < numQueued; ++i)
                followPhase (bank.phaseInputs[static_cast<size_t> (i)]);

            bank.followers[phase].lastInput =
                bank.phaseInputs[static_cast<size_t> ((numQueued + phaseBatch - 1) % phaseBatch)];
            numQueued = 0;
        }

        void followPhase (float input) noexcept
        {
            phaseLevel = follow (phaseLevel, StereoFrame { input }, phaseRelease, phaseAttackFromRelease);
        }

        // Lanes 2 of four vectors, and lanes 3.
        static std::pair<StereoFrame, StereoFrame>
        outputLanesOf (const std::array<StereoFrame, phaseBatch>& v) noexcept
        {
            const StereoFrame first = __builtin_shufflevector (v[0], v[1], 2, 3, 6, 7);
            const StereoFrame second = __builtin_shufflevector (v[2], v[3], 2, 3, 6, 7);
            return { __builtin_shufflevector (first, second, 0, 2, 4, 6),
                     __builtin_shufflevector (first, second, 1, 3, 5, 7) };
        }

        // The output channels' difference over their summed level, for the four queued frames.
        void workOutPhaseInputs() noexcept
        {
            const auto [leftLevels, rightLevels] = outputLanesOf (bank.queuedLevels);
            const auto [lefts, rights] = outputLanesOf (bank.queuedFrames);
            const StereoFrame sum = leftLevels + rightLevels;
            const FrameLanes loud = ! (sum < splat (quietOutput));
            const auto scale = reinterpret_cast<StereoFrame> (
                loud & reinterpret_cast<FrameLanes> (splat (1.0f) / (sum + splat (divisionGuard))));
            const StereoFrame inputs = absolute ((lefts - rights) * scale);
            std::memcpy (bank.phaseInputs.data(), &inputs, sizeof (inputs));
        }

        MeterBank& bank;
        const StereoFrame releases, attacksFromReleases, phaseRelease, phaseAttackFromRelease;
        StereoFrame levels, phaseLevel;
        int numQueued = 0;
    };

private:
    std::array<LevelFollower, numMeters> followers;
    std::array<std::atomic<float>, numMeters> values {};

    // Audio thread: the level followers' last inputs, and a Pass's queue for the phase follower (the
    // levels and the frames, as the level followers have them, of up to four frames).
    StereoFrame lastMagnitudes {};
    std::array<StereoFrame, 4> queuedLevels {}, queuedFrames {};
    alignas (16) std::array<float, 4> phaseInputs {};
};
