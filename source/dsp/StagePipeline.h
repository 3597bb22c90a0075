#pragma once

#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <array>
#include <cstdint>

// The EQ's second-order stages run over one block as a pipeline. In step t stage k works on frame
// t - k, so the stages of one step never wait on each other, and two stages share one vector: of P
// vectors, vector p holds stage p in lanes 0-1 and stage p + P in lanes 2-3. Each vector then takes
// the previous one's output as its input, as it is, and only the first one's input needs a shuffle.
//
// Each vector is a StereoBiquad with the two stages' coefficients side by side, so every lane does
// exactly the arithmetic of StereoBiquad::process, and the output is the same, sample
// for sample, as running the stages one after the other, and no latency is added: the steps that
// fill and drain the pipeline run at the block's edges, with the stages that have no frame to work
// on held still.
//
// The output gain multiplies the last stage's input, or the output when `gainOnOutput`.
//
// The frames a step takes in and gives out go to a visitor, in order:
//   both (input, output)  in the steps that do both,
//   inputOnly (input)     while the pipeline fills,
//   outputOnly (output)   while it drains.
// The output frame of step t is frame t - (numStages - 1); left and right are in lanes 0 and 1.
template <int numStages, bool gainOnOutput>
class StagePipeline
{
public:
    static_assert (numStages >= 1);

    StagePipeline (StereoBiquad* const* stagesToRun, float gain) noexcept
        : stages (stagesToRun)
        , outputGain (splat (gain))
        , lastStageGain (lanesOfStage (numStages - 1, splat (gain), splat (1.0f)))
    {
        for (size_t p = 0; p < numPairs; ++p)
            pairs[p] = loadPair (p);
    }

    StagePipeline (const StagePipeline&) = delete;
    StagePipeline& operator= (const StagePipeline&) = delete;

    // Gives the history back to the stages.
    ~StagePipeline()
    {
        for (size_t p = 0; p < numPairs; ++p)
            storePair (p, pairs[p]);
    }

    // Always inlined, so that the code of the caller's build runs the block.
    template <typename Visitor>
    [[gnu::always_inline]] void run (float* left, float* right, int numSamples, Visitor& visitor) noexcept
    {
        float* const rightIn = right != nullptr ? right : left;
        const auto inputAt = [left, rightIn] (int i) {
            return StereoFrame { left[i], rightIn[i], 0.0f, 0.0f };
        };
        const auto write = [left, right] (int i, StereoFrame frame)
        {
            left[i] = frame[0];
            if (right != nullptr)
                right[i] = frame[1];
        };

        int t = 0;
        for (; t < depth; ++t)
        {
            const StereoFrame input = t < numSamples ? inputAt (t) : StereoFrame {};
            stepHeld (input, t, numSamples);
            if (t < numSamples)
                visitor.inputOnly (input);
        }

        for (; t < numSamples; ++t)
        {
            const StereoFrame input = inputAt (t);
            const StereoFrame output = step (input);
            write (t - depth, output);
            visitor.both (input, output);
        }

        for (t = std::max (t, depth); t < numSamples + depth; ++t)
        {
            const StereoFrame output = stepHeld (StereoFrame {}, t, numSamples);
            write (t - depth, output);
            visitor.outputOnly (output);
        }
    }

private:
    static constexpr size_t numPairs = (numStages + 1) / 2;
    static constexpr int depth = numStages - 1;

    // The pair and the half (0: lanes 0-1, 1: lanes 2-3) of a stage.
    static constexpr size_t pairOf (int stage) { return static_cast<size_t> (stage) % numPairs; }
    static constexpr int halfOf (int stage) { return stage / static_cast<int> (numPairs); }

    static constexpr bool hasUpper (size_t p) { return p + numPairs < static_cast<size_t> (numStages); }

    struct Pair
    {
        StereoBiquad stages;
        StereoFrame output {};
    };

    // Lanes 0-1 from `low`, 2-3 from lanes 0-1 of `high`.
    static StereoFrame join (StereoFrame low, StereoFrame high) noexcept
    {
        return __builtin_shufflevector (low, high, 0, 1, 4, 5);
    }

    static StereoFrame upperHalf (StereoFrame v) noexcept
    {
        return __builtin_shufflevector (v, v, 2, 3, 2, 3);
    }

    // The value in `stage`'s lanes of its pair, `other` in the rest.
    static StereoFrame lanesOfStage (int stage, StereoFrame value, StereoFrame other) noexcept
    {
        return halfOf (stage) == 0 ? join (value, other) : join (other, value);
    }

    Pair loadPair (size_t p) const noexcept
    {
        // A missing upper stage leaves its lanes at zero: they run, but nothing reads them.
        const StereoBiquad& low = *stages[p];
        const StereoBiquad* high = hasUpper (p) ? stages[p + numPairs] : nullptr;
        const auto pack = [&low, high] (StereoFrame StereoBiquad::*part)
        { return join (low.*part, high != nullptr ? high->*part : StereoFrame {}); };

        Pair pair;
        for (const auto part : { &StereoBiquad::b0, &StereoBiquad::b1, &StereoBiquad::b2, &StereoBiquad::a1,
                                 &StereoBiquad::a2, &StereoBiquad::state1, &StereoBiquad::state2 })
            pair.stages.*part = pack (part);
        return pair;
    }

    void storePair (size_t p, const Pair& pair) const noexcept
    {
        const StereoFrame zero {};
        stages[p]->state1 = join (pair.stages.state1, zero);
        stages[p]->state2 = join (pair.stages.state2, zero);

        if (hasUpper (p))
        {
            stages[p + numPairs]->state1 = join (upperHalf (pair.stages.state1), zero);
            stages[p + numPairs]->state2 = join (upperHalf (pair.stages.state2), zero);
        }
    }

    // Each pair's input, from the step before: the new frame and the last pair's lower output for
    // the first pair, the previous pair's output for the others.
    std::array<StereoFrame, numPairs> pairInputs (StereoFrame input) const noexcept
    {
        std::array<StereoFrame, numPairs> inputs;
        inputs[0] = join (input, pairs.back().output);
        for (size_t p = 1; p < numPairs; ++p)
            inputs[p] = pairs[p - 1].output;

        if constexpr (! gainOnOutput)
            inputs[pairOf (numStages - 1)] *= lastStageGain;

        return inputs;
    }

    // The last stage's output in lanes 0-1, times the gain when it is on the output.
    StereoFrame lastOutput() const noexcept
    {
        const StereoFrame& last = pairs[pairOf (numStages - 1)].output;
        const StereoFrame output = halfOf (numStages - 1) == 0 ? last : upperHalf (last);
        return gainOnOutput ? output * outputGain : output;
    }

    StereoFrame step (StereoFrame input) noexcept
    {
        const auto inputs = pairInputs (input);
        for (size_t p = 0; p < numPairs; ++p)
            pairs[p].output = pairs[p].stages.process (inputs[p]);
        return lastOutput();
    }

    // A step in which only the stages with a frame of this block to work on move on.
    StereoFrame stepHeld (StereoFrame input, int t, int numSamples) noexcept
    {
        const auto inputs = pairInputs (input);
        for (size_t p = 0; p < numPairs; ++p)
        {
            const int low = static_cast<int> (p), high = low + static_cast<int> (numPairs);
            const FrameLanes stage { low, low, high, high };
            const FrameLanes moving = (stage <= t) & (stage > t - numSamples) & (stage < numStages);
            StereoBiquad& pair = pairs[p].stages;
            const StereoBiquad before = pair;
            pairs[p].output = pair.process (inputs[p]);
            pair.state1 = selectLanes (moving, pair.state1, before.state1);
            pair.state2 = selectLanes (moving, pair.state2, before.state2);
        }
        return lastOutput();
    }

    StereoBiquad* const* const stages;
    const StereoFrame outputGain, lastStageGain;
    std::array<Pair, numPairs> pairs;
};
