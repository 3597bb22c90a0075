#pragma once

#include "dsp/LevelFollower.h"
#include "dsp/StereoFrame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// The level and phase meters: five followers and the values they publish to the editor. The four level
// followers (input left and right, output left and right) run side by side in the lanes of one vector,
// each lane following exactly as a single follower does; the phase follower follows the output
// channels' difference relative to their level, 0 in phase and towards 1 when opposed.
//
// A block is metered by a Pass, or on processors with AVX2 by a WidePass (MeterBankWidePass.h), which
// also takes the phase follower into its vector. Both give the same values, bit for bit.
//
// Threads: a pass runs on the audio thread; the published values are read and zeroed, and the release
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

    class Pass;
    class WidePass;

private:
    // The phase follower takes one step per frame, as the level followers do, on the input of the frame
    // eight before. A frame's levels and samples wait in a queue until four are there; the four inputs
    // are then worked out at once, and followed four frames later, when that work is long done. A pass
    // counts its frames modulo the lag: the position of a frame is its place in `phaseInputs`.
    static constexpr size_t phaseBatch = 4;
    static constexpr size_t phaseLag = 8;

    // Below this summed output level the phase figure is 0: too quiet to compare the channels.
    static constexpr float quietOutput = 0.001f;

    // Keeps the division finite for a summed level just above the quiet threshold.
    static constexpr float divisionGuard = 1.0e-8f;

    // The level followers' lanes that take a frame in with none out, and a frame out with none in.
    static constexpr FrameLanes inputLanes { -1, -1, 0, 0 };
    static constexpr FrameLanes outputLanes { 0, 0, -1, -1 };

    // Lanes 0-1 of `input`, then lanes 0-1 of `output`: laid out as the level followers are.
    static StereoFrame join (StereoFrame input, StereoFrame output) noexcept
    {
        return __builtin_shufflevector (input, output, 0, 1, 4, 5);
    }

    // Followers side by side, each lane exactly as LevelFollower::follow, without a branch: the
    // release coefficient, turned into the attack one where the magnitude is the greater, which
    // is where level - magnitude is negative (or -0 when flushed: the sign survives the flush; either
    // coefficient then gives the magnitude). In place, so that no wider vector crosses a call.
    template <typename Frame, typename Lanes>
    static void follow (Frame& level, const Frame& magnitude, const Frame& release,
                        const Frame& attackFromRelease) noexcept
    {
        const Frame fall = level - magnitude;
        const Lanes rising = reinterpret_cast<Lanes> (fall) >> 31;
        const auto coefficient = reinterpret_cast<Frame> (
            reinterpret_cast<Lanes> (release) ^ (rising & reinterpret_cast<Lanes> (attackFromRelease)));
        level = magnitude + fall * coefficient;
    }

    // The bits that differ between `a` and `b`, in place of `a`: `b ^ a` is then what `a` was.
    template <typename Frame, typename Lanes>
    static void keepDifference (Frame& a, const Frame& b) noexcept
    {
        a = reinterpret_cast<Frame> (reinterpret_cast<Lanes> (a) ^ reinterpret_cast<Lanes> (b));
    }

    // Coefficients of the four level followers, lane by lane.
    StereoFrame levelCoefficients (std::atomic<float> LevelFollower::*coefficient) const noexcept
    {
        const auto& f = followers;
        return StereoFrame { (f[0].*coefficient).load (std::memory_order_relaxed),
                             (f[1].*coefficient).load (std::memory_order_relaxed),
                             (f[2].*coefficient).load (std::memory_order_relaxed),
                             (f[3].*coefficient).load (std::memory_order_relaxed) };
    }

    // Values or last inputs of the four level followers, lane by lane.
    StereoFrame levelFields (float LevelFollower::*field) const noexcept
    {
        const auto& f = followers;
        return StereoFrame { f[0].*field, f[1].*field, f[2].*field, f[3].*field };
    }

    float phaseCoefficient (std::atomic<float> LevelFollower::*coefficient) const noexcept
    {
        return (followers[phase].*coefficient).load (std::memory_order_relaxed);
    }

    // A pass begins with nothing pending: steps on the phase level itself leave it as it is.
    void beginPass() noexcept { phaseInputs.fill (followers[phase].value); }

    // Queues the frame at `position` with the level followers' values after it, and works out the
    // phase inputs of the four queued frames once the fourth is there.
    void queuePhase (size_t position, StereoFrame levels, StereoFrame frame) noexcept
    {
        const size_t slot = position % phaseBatch;
        queuedLevels[slot] = levels;
        queuedFrames[slot] = frame;
        if (slot == phaseBatch - 1)
            workOutPhaseInputs (position - slot);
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

    // The output channels' difference over their summed level, for the queued frames, into the places
    // from `first` on.
    void workOutPhaseInputs (size_t first) noexcept
    {
        const auto [leftLevels, rightLevels] = outputLanesOf (queuedLevels);
        const auto [lefts, rights] = outputLanesOf (queuedFrames);
        const StereoFrame sum = leftLevels + rightLevels;
        const FrameLanes loud = ! (sum < splat (quietOutput));
        const auto scale = reinterpret_cast<StereoFrame> (
            loud & reinterpret_cast<FrameLanes> (splat (1.0f) / (sum + splat (divisionGuard))));
        const StereoFrame inputs = absolute ((lefts - rights) * scale);
        std::memcpy (phaseInputs.data() + first, &inputs, sizeof (inputs));
    }

    // The end of a pass that stopped before `position`: the phase follower's pending steps, then the
    // followers' state and the five published values.
    void endPass (StereoFrame levels, StereoFrame magnitudes, float phaseLevel, size_t position) noexcept;

    // The phase follower from `level` over what is still pending: the inputs worked out and not yet
    // followed, then those of the queued frames.
    float followPendingPhase (float level, size_t position) noexcept;

    std::array<LevelFollower, numMeters> followers;
    std::array<std::atomic<float>, numMeters> values {};

    // Audio thread: a pass's queue for the phase follower (the levels and the frames, as the level
    // followers have them, of up to four frames) and the inputs it has worked out.
    std::array<StereoFrame, phaseBatch> queuedLevels {}, queuedFrames {};
    alignas (16) std::array<float, phaseLag> phaseInputs {};
};

// The metering of one block, four lanes at a time: the level followers in one vector, the phase
// follower in another. Input and output frames carry left and right in lanes 0 and 1. It is all inline,
// so that the state stays in registers.
class MeterBank::Pass
{
public:
    explicit Pass (MeterBank& bankToRun) noexcept
        : bank (bankToRun)
        , releases (bank.levelCoefficients (&LevelFollower::release))
        , attacksFromReleases (bank.levelCoefficients (&LevelFollower::attack))
        , phaseRelease (splat (bank.phaseCoefficient (&LevelFollower::release)))
        , phaseAttackFromRelease (splat (bank.phaseCoefficient (&LevelFollower::attack)))
        , levels (bank.levelFields (&LevelFollower::value))
        , magnitudes (bank.levelFields (&LevelFollower::lastInput))
        , phaseLevel (splat (bank.followers[phase].value))
    {
        keepDifference<StereoFrame, FrameLanes> (attacksFromReleases, releases);
        keepDifference<StereoFrame, FrameLanes> (phaseAttackFromRelease, phaseRelease);
        bank.beginPass();
    }

    Pass (const Pass&) = delete;
    Pass& operator= (const Pass&) = delete;

    // One frame in and one out: the four level followers and the phase follower.
    void add (StereoFrame input, StereoFrame output) noexcept
    {
        const StereoFrame frame = join (input, output);
        magnitudes = absolute (frame);
        follow<StereoFrame, FrameLanes> (levels, magnitudes, releases, attacksFromReleases);
        stepPhase (frame);
    }

    // A frame in with none out, or out with none in: the other followers stand still.
    void addInput (StereoFrame input) noexcept { addTo (inputLanes, input); }

    void addOutput (StereoFrame output) noexcept
    {
        const StereoFrame frame = join (output, output);
        addTo (outputLanes, frame);
        stepPhase (frame);
    }

    // Stores the followers' state and publishes the five values.
    void publish() noexcept { bank.endPass (levels, magnitudes, phaseLevel[0], position); }

private:
    void addTo (FrameLanes lanes, StereoFrame frame) noexcept
    {
        const StereoFrame newMagnitudes = absolute (frame);
        StereoFrame followed = levels;
        follow<StereoFrame, FrameLanes> (followed, newMagnitudes, releases, attacksFromReleases);
        levels = selectLanes (lanes, followed, levels);
        magnitudes = selectLanes (lanes, newMagnitudes, magnitudes);
    }

    void stepPhase (StereoFrame frame) noexcept
    {
        const StereoFrame input { bank.phaseInputs[position] };
        follow<StereoFrame, FrameLanes> (phaseLevel, input, phaseRelease, phaseAttackFromRelease);
        bank.queuePhase (position, levels, frame);
        position = (position + 1) % phaseLag;
    }

    MeterBank& bank;
    // The attack coefficients are kept as their difference from the release ones.
    const StereoFrame releases;
    StereoFrame attacksFromReleases;
    const StereoFrame phaseRelease;
    StereoFrame phaseAttackFromRelease;
    StereoFrame levels, magnitudes, phaseLevel;
    size_t position = 0;
};
