// The engine's output and meters against a plain model that runs the stages one after the other and
// the followers sample by sample: they must agree bit for bit, whatever the stages in use, the block
// sizes the host chooses, the channel count and the build of the per-frame code (each one this
// processor runs).
#include "engine/EQEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int maximumBlockSize = 512;
// Level the model feeds both output followers while the EQ is off, in place of the passed-through
// samples; the EqOff case needs the engine's output meters to match this bit for bit.
constexpr float silentOutput = 1.0e-8f;

// One channel of one second-order stage, transposed direct form II.
struct Section
{
    float process (float x) noexcept
    {
        // The output uses the state left by the previous sample; s1 must be updated before s2
        // because it reads the old s2.
        const float y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    // Copied from the engine's filter when the model is built, so the engine must be configured
    // before modelOf runs.
    BiquadCoefficients c;
    float s1 = 0.0f, s2 = 0.0f;
};

struct ModelFollower
{
    void follow (float magnitude) noexcept
    {
        // Uses the engine's own follower step with this meter's times, so the model's smoothing
        // arithmetic is the engine's and only the order and inputs of the calls can differ.
        value = LevelFollower::follow (value, magnitude, attack, release);
    }

    float value = 0.0f, attack = 0.0f, release = 0.0f;
};

// The chain as the engine describes it, run frame by frame.
class Model
{
public:
    // Gain is applied between stagesBeforeGain and last; decibelsToGain with a -100 dB floor gives
    // 0 for any gain at or below it.
    Model (const EQEngine& engine, std::vector<const EQFilter*> stagesBeforeGain, const EQFilter* last,
           float gainDecibels, bool eqOn)
        : gain (juce::Decibels::decibelsToGain (gainDecibels, -100.0f))
        , on (eqOn)
    {
        // Each channel gets its own copies, so left and right keep separate filter state.
        for (const auto* stage : stagesBeforeGain)
            for (auto& channel : before)
                channel.push_back ({ stage->getCoefficients() });
        if (last != nullptr)
            for (auto& channel : after)
                channel = Section { last->getCoefficients() };

        // Followers start at 0 and take attack and release as the engine holds them now, so
        // setMeterReleaseTime must precede modelOf, as configure and the test's order ensure.
        for (int m = 0; m < MeterBank::numMeters; ++m)
        {
            const auto& follower = engine.getMeters().getFollower (static_cast<MeterBank::Meter> (m));
            followers[static_cast<size_t> (m)] = { 0.0f, follower.attack.load(), follower.release.load() };
        }
    }

    void process (float* left, float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // With no right channel the left sample stands in for it, so the input meters see
            // equal channels.
            const float in[] = { left[i], right != nullptr ? right[i] : left[i] };
            float out[] = { in[0], in[1] };
            // With the EQ off the loop body never runs and the input passes unchanged.
            for (size_t ch = 0; on && ch < 2; ++ch)
                out[ch] = channel (ch, in[ch]);

            // The difference is always out[0] - out[1]; with the EQ off that is the input
            // difference, while the output meters get silentOutput.
            meter (in, on ? out : std::array<float, 2> { silentOutput, silentOutput }.data(),
                   out[0] - out[1]);
            left[i] = out[0];
            if (right != nullptr)
                right[i] = out[1];
        }
    }

    float value (int meter) const
    {
        const float v = followers[static_cast<size_t> (meter)].value;
        // Only the phase reading is clamped, and only when read; the follower keeps its unclamped
        // value for the next step.
        return meter == MeterBank::phase ? std::clamp (v, 0.0f, 1.0f) : v;
    }

private:
    float channel (size_t ch, float x)
    {
        for (auto& section : before[ch])
            x = section.process (x);
        x *= gain;
        // The last stage, the low-pass when it is on, runs after the master gain; without one the
        // scaled value is returned.
        return after[ch] ? after[ch]->process (x) : x;
    }

    void meter (const float* in, const float* out, float difference)
    {
        // Indices 0 to 3 feed input left, input right, output left and output right, and 4 is
        // phase; this must match the engine's meter numbering, since value(m) is compared with the
        // engine's meter m.
        const float magnitudes[] = { std::abs (in[0]), std::abs (in[1]), std::abs (out[0]),
                                     std::abs (out[1]) };
        for (size_t m = 0; m < 4; ++m)
            followers[m].follow (magnitudes[m]);

        const float sum = followers[2].value + followers[3].value;
        // Uses the output followers as just updated this frame. Example: outputs at 0.3 and 0.2
        // give scale about 2, so a difference of 0.5 feeds the phase follower 1.0; a summed level
        // below 0.001 gives scale 0 and the phase follower falls towards 0.
        const float scale = sum < 0.001f ? 0.0f : 1.0f / (sum + 1.0e-8f);
        followers[4].follow (std::abs (difference * scale));
    }

    float gain;
    bool on;
    std::array<std::vector<Section>, 2> before;
    // Empty when no stage follows the gain.
    std::array<std::optional<Section>, 2> after;
    std::array<ModelFollower, MeterBank::numMeters> followers;
};

struct ChainCase
{
    const char* name;
    bool highPass, lowPass;
    std::array<bool, EQEngine::numBands> activeBands;
    // -1 for no solo; with a solo, modelOf ignores activeBands.
    int solo;
    bool eqOn;
    float releaseMs;
};

void PrintTo (const ChainCase& c, std::ostream* os)
{
    *os << c.name;
}

void configure (EQEngine& engine, const ChainCase& c)
{
    engine.setMasterActive (c.eqOn);
    // Must equal the -4.5 dB modelOf passes to the model.
    engine.setMasterGain (-4.5f);
    // The off frequencies take the high-pass and low-pass out of the chain.
    engine.setHighPassFrequency (c.highPass ? 45.0f : EQEngine::highPassOffHertz);
    engine.setLowPassFrequency (c.lowPass ? 12000.0f : EQEngine::lowPassOffHertz);
    // One gain per band, four entries, as many as allBands lists.
    const float gains[] = { 6.0f, -5.0f, 4.0f, -3.0f };
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        engine.setBandGain (b, gains[b]);
        engine.setBandActive (b, c.activeBands[static_cast<size_t> (b)]);
    }
    if (c.solo >= 0)
        engine.setBandSolo (c.solo, true);
    engine.setMeterReleaseTime (c.releaseMs);
}

Model modelOf (const EQEngine& engine, const ChainCase& c)
{
    std::vector<const EQFilter*> stages;
    if (c.highPass)
        stages.push_back (&engine.getHighPass());
    // High-pass first, then the soloed band alone or every active band, in band order.
    for (int b = 0; b < EQEngine::numBands; ++b)
        if (c.solo >= 0 ? b == c.solo : c.activeBands[static_cast<size_t> (b)])
            stages.push_back (&engine.getBand (b));
    return Model (engine, stages, c.lowPass ? &engine.getLowPass() : nullptr, -4.5f, c.eqOn);
}

// Two different tones with a slow swell, a quiet stretch below the phase threshold, and silence.
std::vector<float> signal (int channel, int numSamples)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        const float t = static_cast<float> (i) / sampleRate;
        const float swell = 0.6f * (1.0f + std::sin (2.0f * juce::MathConstants<float>::pi * 7.0f * t));
        const float tone =
            std::sin (2.0f * juce::MathConstants<float>::pi * (channel == 0 ? 440.0f : 1230.0f) * t);
        // For numSamples 24000: samples 0 to 11999 swell, 12000 to 17999 sit at 0.0002 and the
        // rest are 0.
        const float level = i < numSamples / 2 ? swell : (i < 3 * numSamples / 4 ? 0.0002f : 0.0f);
        // The right channel also carries a scaled swell term, so the channels differ in shape as
        // well as pitch.
        samples[static_cast<size_t> (i)] = level * (channel == 0 ? tone : 0.5f * tone - 0.3f * swell);
    }
    return samples;
}

constexpr std::array<bool, EQEngine::numBands> allBands { true, true, true, true };
constexpr std::array<bool, EQEngine::numBands> noBand {};

const ChainCase chainCases[] = {
    { "AllSixStages", true, true, allBands, -1, true, 1000.0f },
    { "FiveStages", true, true, { true, false, true, true }, -1, true, 1000.0f },
    { "BandsOnlyGainOnTheOutput", false, false, { true, false, true, false }, -1, true, 300.0f },
    { "OneBand", false, false, { false, true, false, false }, -1, true, 1000.0f },
    { "HighPassBandLowPass", true, true, { false, false, true, false }, -1, true, 1000.0f },
    { "FourStagesEndingInABand", true, false, { true, true, true, false }, -1, true, 1000.0f },
    { "GainOnly", false, false, noBand, -1, true, 1000.0f },
    { "SoloedBand", true, true, allBands, 2, true, 1000.0f },
    { "ReleaseFasterThanAttack", true, true, allBands, -1, true, 5.0f },
    { "EqOff", true, true, allBands, -1, false, 1000.0f },
};

// Every build of the per-frame code with every channel count.
std::vector<std::pair<ChainCode, int>> combine (const std::vector<ChainCode>& codes,
                                                std::initializer_list<int> channelCounts)
{
    std::vector<std::pair<ChainCode, int>> runs;
    // Code-major order: each build runs stereo and then mono.
    for (const ChainCode code : codes)
        for (const int numChannels : channelCounts)
            runs.emplace_back (code, numChannels);
    return runs;
}

class ChainExactness : public ::testing::TestWithParam<ChainCase>
{
};

TEST_P (ChainExactness, OutputAndMetersMatchTheStagesRunOneAfterTheOther)
{
    const auto& c = GetParam();
    // One pass of these sizes is 741 samples; after 32 passes (23712) the next eight blocks reach
    // 23898 and the following 512 is cut to the 102 samples left.
    constexpr int blockSizes[] = { 1, 2, 3, 4, 5, 7, 64, 100, 512, 6, 37 };
    constexpr int numSamples = 24000;
    // Both engine and model run on this thread under the same denormal mode, which bit-exact
    // agreement needs.
    juce::ScopedNoDenormals noDenormals;

    std::vector<ChainCode> codes { ChainCode::baseline };
    // Added only when different, so no build runs twice.
    if (fastestChainCode() != ChainCode::baseline)
        codes.push_back (fastestChainCode());

    for (const auto& [code, numChannels] : combine (codes, { 2, 1 }))
    {
        SCOPED_TRACE (numChannels == 2 ? "stereo" : "mono");
        SCOPED_TRACE (code == ChainCode::baseline ? "baseline code" : "AVX2 code");
        // A fresh engine per run so its filter and follower state starts at zero like the model's.
        EQEngine engine (sampleRate, maximumBlockSize);
        engine.setChainCode (code);
        configure (engine, c);
        Model model = modelOf (engine, c);

        auto left = signal (0, numSamples), right = signal (1, numSamples);
        // Separate copies, since engine and model both process in place.
        auto modelLeft = left, modelRight = right;
        float* const rightIn = numChannels == 2 ? right.data() : nullptr;
        float* const modelRightIn = numChannels == 2 ? modelRight.data() : nullptr;

        for (int start = 0, block = 0; start < numSamples; ++block)
        {
            const int length = std::min (blockSizes[static_cast<size_t> (block) % std::size (blockSizes)],
                                         numSamples - start);
            juce::AudioBuffer<float> buffer (
                std::array<float*, 2> { left.data() + start, rightIn + (rightIn ? start : 0) }.data(),
                numChannels, length);
            engine.processBlock (buffer);
            model.process (modelLeft.data() + start, modelRightIn != nullptr ? modelRightIn + start : nullptr,
                           length);
            start += length;

            // Compares every sample processed so far, byte by byte, so any bit difference, signed
            // zeros included, fails.
            ASSERT_EQ (
                std::memcmp (left.data(), modelLeft.data(), sizeof (float) * static_cast<size_t> (start)), 0)
                << "left differs by block " << block;
            if (numChannels == 2)
            {
                ASSERT_EQ (std::memcmp (right.data(), modelRight.data(),
                                        sizeof (float) * static_cast<size_t> (start)),
                           0)
                    << "right differs by block " << block;
            }
            // Exact float equality after every block; ASSERT stops at the first mismatch.
            for (int m = 0; m < MeterBank::numMeters; ++m)
                ASSERT_EQ (engine.getMeters().getValue (static_cast<MeterBank::Meter> (m)), model.value (m))
                    << "meter " << m << " after block " << block;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Chains, ChainExactness, ::testing::ValuesIn (chainCases),
                          [] (const auto& chain) { return std::string (chain.param.name); });
} // namespace
