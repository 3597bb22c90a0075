#pragma once

#include "dsp/MeterBank.h"

// Eight lanes of one 256-bit vector, and one mask or integer per lane.
using WideFrame = float __attribute__ ((vector_size (32)));
using WideLanes = std::int32_t __attribute__ ((vector_size (32)));

// The metering of one block with all five followers in one eight-lane vector: the four level followers
// in lanes 0-3 and the phase follower in lane 4 (lanes 5-7 follow silence). The phase follower's input
// is the one its queue worked out eight frames before, so that waiting for it never holds up the level
// followers. Each lane follows exactly as a Pass does, and the values are the same, bit for bit.
//
// It is for code built for AVX2 and run only where the processor has it: every function is inlined
// into that code, and no eight-lane vector is passed or returned by value, which would change the
// calling convention between builds.
class MeterBank::WidePass
{
public:
    [[gnu::always_inline]] explicit WidePass (MeterBank& bankToRun) noexcept
        : bank (bankToRun)
        , magnitudes (bank.levelFields (&LevelFollower::lastInput))
    {
        setLanes (releases, bank.levelCoefficients (&LevelFollower::release),
                  bank.phaseCoefficient (&LevelFollower::release));
        setLanes (attacksFromReleases, bank.levelCoefficients (&LevelFollower::attack),
                  bank.phaseCoefficient (&LevelFollower::attack));
        keepDifference<WideFrame, WideLanes> (attacksFromReleases, releases);
        setLanes (levels, bank.levelFields (&LevelFollower::value), bank.followers[phase].value);
        bank.beginPass();
    }

    WidePass (const WidePass&) = delete;
    WidePass& operator= (const WidePass&) = delete;

    // One frame in and one out: all five followers.
    [[gnu::always_inline]] void add (StereoFrame input, StereoFrame output) noexcept
    {
        const StereoFrame frame = join (input, output);
        magnitudes = absolute (frame);
        followLanes (allFollowers, magnitudes, bank.phaseInputs[position]);
        queuePhase (frame);
    }

    // A frame in with none out: the output and phase followers stand still.
    [[gnu::always_inline]] void addInput (StereoFrame input) noexcept
    {
        const StereoFrame newMagnitudes = absolute (input);
        magnitudes = selectLanes (inputLanes, newMagnitudes, magnitudes);
        followLanes (inputFollowers, newMagnitudes, 0.0f);
    }

    // A frame out with none in: the input followers stand still.
    [[gnu::always_inline]] void addOutput (StereoFrame output) noexcept
    {
        const StereoFrame frame = join (output, output);
        const StereoFrame newMagnitudes = absolute (frame);
        magnitudes = selectLanes (outputLanes, newMagnitudes, magnitudes);
        followLanes (outputFollowers, newMagnitudes, bank.phaseInputs[position]);
        queuePhase (frame);
    }

    // Stores the followers' state and publishes the five values.
    [[gnu::always_inline]] void publish() noexcept
    {
        bank.endPass (levelLanes(), magnitudes, levels[phase], position);
    }

private:
    // The followers that take a frame in and out, in only, and out only.
    static constexpr WideLanes allFollowers { -1, -1, -1, -1, -1, -1, -1, -1 };
    static constexpr WideLanes inputFollowers { -1, -1, 0, 0, 0, 0, 0, 0 };
    static constexpr WideLanes outputFollowers { 0, 0, -1, -1, -1, -1, -1, -1 };

    // The four level followers' lanes, then the phase follower's.
    [[gnu::always_inline]] static void setLanes (WideFrame& lanes, StereoFrame levelLanes,
                                                 float phaseLane) noexcept
    {
        lanes = __builtin_shufflevector (levelLanes, StereoFrame { phaseLane }, 0, 1, 2, 3, 4, 5, 6, 7);
    }

    [[gnu::always_inline]] StereoFrame levelLanes() const noexcept
    {
        return __builtin_shufflevector (levels, levels, 0, 1, 2, 3);
    }

    // The followers in `lanes` take the level followers' magnitudes and the phase follower's input.
    [[gnu::always_inline]] void followLanes (const WideLanes& lanes, StereoFrame levelMagnitudes,
                                             float phaseInput) noexcept
    {
        WideFrame inputs, followed = levels;
        setLanes (inputs, levelMagnitudes, phaseInput);
        follow<WideFrame, WideLanes> (followed, inputs, releases, attacksFromReleases);
        levels = reinterpret_cast<WideFrame> ((lanes & reinterpret_cast<WideLanes> (followed)) |
                                              (~lanes & reinterpret_cast<WideLanes> (levels)));
    }

    [[gnu::always_inline]] void queuePhase (StereoFrame frame) noexcept
    {
        bank.queuePhase (position, levelLanes(), frame);
        position = (position + 1) % phaseLag;
    }

    MeterBank& bank;
    // The attack coefficients are kept as their difference from the release ones.
    WideFrame releases, attacksFromReleases, levels;
    StereoFrame magnitudes;
    size_t position = 0;
};
