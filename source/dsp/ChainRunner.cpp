/*
 * Runs a block of stereo audio through the EQ's active stages, or through nothing while bypassed,
 * and feeds the analyzer and the meters from every frame. runStages picks a function pointer from
 * a constant table indexed by code path, gain placement and stage count. Each entry is a template
 * instance that fixes those three at compile time. A FrameTaps object lives for one block around
 * the frame loop, and its destructor publishes the meters when the run function returns. On x86
 * the templates are built a second time for AVX2 with the wide meters, and fastestChainCode asks
 * the processor whether it can run them.
 */
#include "dsp/ChainRunner.h"

#include "dsp/MeterBankWidePass.h"
#include "dsp/StagePipeline.h"

#include <utility>

#if defined(__x86_64__) || defined(__i386__)
// Only x86 builds get the AVX2 instances. Elsewhere every code path resolves to the baseline ones.
#define ZT_AVX2_CODE 1
#else
#define ZT_AVX2_CODE 0
#endif

namespace
{
// What the output meters follow while the EQ is off: a level far below anything they show.
constexpr float silentOutput = 1.0e-8f;

// The analyzer's tap and the meters, given the block's frames in order. Made where the frames are, so
// that the meters' state stays in registers; inlined into the code that runs the block.
template <typename MeterPass>
class FrameTaps
{
public:
    // Copies the two tap switches once per block, so the frame loop reads them as constants.
    [[gnu::always_inline]] explicit FrameTaps (const TapTargets& targets) noexcept
        : feed (targets.feed)
        , beforeEq (targets.beforeEq)
        , afterEq (targets.afterEq)
        , meterPass (targets.meters)
    {
    }

    // Publishing in the destructor hands the meters the block's totals once, after the last frame.
    // It also does so for an empty block.
    [[gnu::always_inline]] ~FrameTaps() { meterPass.publish(); }

    FrameTaps (const FrameTaps&) = delete;
    FrameTaps& operator= (const FrameTaps&) = delete;

    // The analyzer receives the sum of the two channels, not their mean.
    [[gnu::always_inline]] void both (StereoFrame input, StereoFrame output) noexcept
    {
        tapInput (input);
        tapOutput (output);
        meterPass.add (input, output);
    }

    [[gnu::always_inline]] void inputOnly (StereoFrame input) noexcept
    {
        tapInput (input);
        meterPass.addInput (input);
    }

    [[gnu::always_inline]] void outputOnly (StereoFrame output) noexcept
    {
        tapOutput (output);
        meterPass.addOutput (output);
    }

    // Bypassed audio is left unchanged, so the input also stands for the output in the analyzer.
    // The output meters get silentOutput on the left and right, with the other two lanes zero.
    [[gnu::always_inline]] void bypassed (StereoFrame input) noexcept
    {
        tapInput (input);
        tapOutput (input);
        meterPass.add (input, StereoFrame { silentOutput, silentOutput, 0.0f, 0.0f });
    }

private:
    [[gnu::always_inline]] void tapInput (StereoFrame input) noexcept
    {
        if (beforeEq)
            feed.pushSample (input[0] + input[1]);
    }

    [[gnu::always_inline]] void tapOutput (StereoFrame output) noexcept
    {
        if (afterEq)
            feed.pushSample (output[1] + output[0]);
    }

    AnalyzerFeed::AudioSide& feed;
    const bool beforeEq, afterEq;
    MeterPass meterPass;
};

struct Block
{
    float* left;
    float* right;
    int numSamples;

    [[gnu::always_inline]] StereoFrame frame (int i) const noexcept
    {
        // A mono block (right is null) repeats the left sample in both channels. The two spare
        // lanes are zero.
        return StereoFrame { left[i], right != nullptr ? right[i] : left[i], 0.0f, 0.0f };
    }
};

// Only the output gain: no stage is on.
template <typename MeterPass>
[[gnu::always_inline]] inline void applyGain (const Block& block, float gain,
                                              const TapTargets& targets) noexcept
{
    FrameTaps<MeterPass> taps (targets);
    for (int i = 0; i < block.numSamples; ++i)
    {
        const StereoFrame input = block.frame (i);
        const StereoFrame output = input * gain;
        block.left[i] = output[0];
        // Mono blocks are written back to the left buffer only.
        if (block.right != nullptr)
            block.right[i] = output[1];
        taps.both (input, output);
    }
}

template <int numStages, bool gainOnOutput, typename MeterPass>
[[gnu::always_inline]] inline void runPipeline (const Block& block, StereoBiquad* const* stages, float gain,
                                                const TapTargets& targets) noexcept
{
    // if constexpr keeps the zero-stage instances from ever instantiating StagePipeline<0, …>.
    // With no stage on, only the gain is applied.
    if constexpr (numStages == 0)
    {
        applyGain<MeterPass> (block, gain, targets);
    }
    else
    {
        FrameTaps<MeterPass> taps (targets);
        // The pipeline calls the taps for each frame as it runs the stages.
        StagePipeline<numStages, gainOnOutput> (stages, gain)
            .run (block.left, block.right, block.numSamples, taps);
    }
}

template <typename MeterPass>
[[gnu::always_inline]] inline void runBypassedWith (const Block& block, const TapTargets& targets) noexcept
{
    FrameTaps<MeterPass> taps (targets);
    for (int i = 0; i < block.numSamples; ++i)
        taps.bypassed (block.frame (i));
}

// The same templates built twice: for every processor, and for AVX2 with the wide meters. The per-frame
// code is inlined into the AVX2 builds; whatever is not inlined stays baseline code.
template <int numStages, bool gainOnOutput>
void runBaseline (const Block& block, StereoBiquad* const* stages, float gain,
                  const TapTargets& targets) noexcept
{
    runPipeline<numStages, gainOnOutput, MeterBank::Pass> (block, stages, gain, targets);
}

void runBypassedBaseline (const Block& block, const TapTargets& targets) noexcept
{
    runBypassedWith<MeterBank::Pass> (block, targets);
}

#if ZT_AVX2_CODE
template <int numStages, bool gainOnOutput>
[[gnu::target ("avx2")]] void runAvx2 (const Block& block, StereoBiquad* const* stages, float gain,
                                       const TapTargets& targets) noexcept
{
    runPipeline<numStages, gainOnOutput, MeterBank::WidePass> (block, stages, gain, targets);
}

[[gnu::target ("avx2")]] void runBypassedAvx2 (const Block& block, const TapTargets& targets) noexcept
{
    runBypassedWith<MeterBank::WidePass> (block, targets);
}
#endif

using PipelineRunner = void (*) (const Block&, StereoBiquad* const*, float, const TapTargets&) noexcept;
using RunnerTable = std::array<PipelineRunner, ChainStages::maxStages + 1>;

// Expands counts 0 … maxStages into one pointer per stage count, so entry n runs n stages. Off
// x86, code is ignored and the baseline instances fill the table.
template <bool gainOnOutput, int... counts>
constexpr RunnerTable runnersFor ([[maybe_unused]] ChainCode code, std::integer_sequence<int, counts...>)
{
#if ZT_AVX2_CODE
    if (code == ChainCode::avx2)
        return { &runAvx2<counts, gainOnOutput>... };
#endif
    return { &runBaseline<counts, gainOnOutput>... };
}

template <bool gainOnOutput>
constexpr RunnerTable runners (ChainCode code)
{
    return runnersFor<gainOnOutput> (code, std::make_integer_sequence<int, ChainStages::maxStages + 1>());
}
} // namespace

ChainCode fastestChainCode() noexcept
{
#if ZT_AVX2_CODE
    // __builtin_cpu_init must run before __builtin_cpu_supports when this may be called before
    // static constructors have run.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2"))
        return ChainCode::avx2;
#endif
    return ChainCode::baseline;
}

void runStages (ChainCode code, float* left, float* right, int numSamples, const ChainStages& chain,
                const TapTargets& targets) noexcept
{
    // Built at compile time. The rows are baseline then AVX2, and the columns are gain not on
    // output then gain on output.
    static constexpr RunnerTable tables[2][2] = {
        { runners<false> (ChainCode::baseline), runners<true> (ChainCode::baseline) },
        { runners<false> (ChainCode::avx2), runners<true> (ChainCode::avx2) },
    };

    const auto& table = tables[code == ChainCode::avx2 ? 1 : 0][chain.gainOnOutput ? 1 : 0];
    // chain.numStages indexes the table directly, so it must lie between 0 and maxStages.
    table[static_cast<size_t> (chain.numStages)]({ left, right, numSamples }, chain.stages.data(), chain.gain,
                                                 targets);
}

void runBypassed ([[maybe_unused]] ChainCode code, float* left, float* right, int numSamples,
                  const TapTargets& targets) noexcept
{
    // The block's buffers are never written here. Only the taps and the meters see the frames.
    const Block block { left, right, numSamples };
#if ZT_AVX2_CODE
    if (code == ChainCode::avx2)
    {
        runBypassedAvx2 (block, targets);
        return;
    }
#endif
    runBypassedBaseline (block, targets);
}
