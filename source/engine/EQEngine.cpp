#include "EQEngine.h"

#include "ParameterConversion.h"
#include "ParameterTable.h"
#include "PreampTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
namespace conv = ParameterConversion;
namespace index = ParameterIndex;

bool isBand (int band) noexcept
{
    return band >= 0 && band < EQEngine::numBands;
}

using LaneMask = std::int32_t __attribute__ ((vector_size (16)));

StereoFrame absolute (StereoFrame v) noexcept
{
    return reinterpret_cast<StereoFrame> (reinterpret_cast<LaneMask> (v) &
                                          LaneMask { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff });
}

// Four followers at once: each lane rises with its attack and falls with its release coefficient.
StereoFrame follow (StereoFrame levels, StereoFrame magnitudes, StereoFrame attacks,
                    StereoFrame releases) noexcept
{
    const LaneMask rising = magnitudes > levels;
    const auto coefficients = reinterpret_cast<StereoFrame> (
        (rising & reinterpret_cast<LaneMask> (attacks)) | (~rising & reinterpret_cast<LaneMask> (releases)));
    return magnitudes + (levels - magnitudes) * coefficients;
}

template <typename Followers>
StereoFrame loadLevelCoefficients (const Followers& followers,
                                   std::atomic<float> LevelFollower::*coefficient) noexcept
{
    return StereoFrame { (followers[0].*coefficient).load (std::memory_order_relaxed),
                         (followers[1].*coefficient).load (std::memory_order_relaxed),
                         (followers[2].*coefficient).load (std::memory_order_relaxed),
                         (followers[3].*coefficient).load (std::memory_order_relaxed) };
}

// Replaces NaN and infinite samples with silence. Tests the exponent bits, so that it holds whatever
// floating-point options the code is built with.
void silenceNonFinite (float* samples, int numSamples) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        if ((bits & exponentBits) == exponentBits)
            samples[i] = 0.0f;
    }
}

constexpr float levelAttackMs = 10.0f;
constexpr float phaseAttackMs = 50.0f;
constexpr float silentOutput = 1.0e-8f;
} // namespace

EQEngine::EQEngine (float newSampleRate, int blockSize)
    : analyzer (std::make_unique<Analyzer> (newSampleRate))
    , preampResponses (static_cast<double> (newSampleRate), juce::jmax (1, blockSize))
    , preampConvolver (preampResponses.getPartitionSize(), preampResponses.getMaximumPartitions())
    , sampleRate (newSampleRate)
    , maximumBlockSize (juce::jmax (1, blockSize))
{
    hiPass.prepare (sampleRate, FilterType::highPass);
    loPass.prepare (sampleRate, FilterType::lowPass);

    const int bandTypes[numBands] = { FilterType::lowShelf, FilterType::peak, FilterType::peak,
                                      FilterType::highShelf };
    for (int b = 0; b < numBands; ++b)
        bands[b].prepare (sampleRate, bandTypes[b]);

    for (auto& follower : followers)
        follower.sampleRate = sampleRate;
    setMeterReleaseTime (1000.0f);

    resetToDefaults (false);

    silence.assign (silenceChannels.size() * static_cast<size_t> (maximumBlockSize), 0.0f);
    for (size_t c = 0; c < silenceChannels.size(); ++c)
        silenceChannels[c] = silence.data() + c * static_cast<size_t> (maximumBlockSize);
}

//==============================================================================
void EQEngine::applyMasterActive (bool on)
{
    masterActive = on;

    if (! on)
    {
        resetAllHistories();
        zeroMeterValues();
    }

    settings.modify ([on] (EQSettings& s) { s.masterActive = on; });
}

void EQEngine::applyMasterGain (float decibels)
{
    if (! std::isfinite (decibels))
        return;

    masterGain = conv::amplitudeFromDecibels (decibels);
    settings.modify ([decibels] (EQSettings& s) { s.masterGain = decibels; });
}

void EQEngine::applyBandFrequency (int band, float hertz)
{
    if (! isBand (band) || ! std::isfinite (hertz))
        return;

    bands[band].frequency = hertz;
    bands[band].updateCoefficients();
    settings.modify ([band, hertz] (EQSettings& s) { s.bands[band].frequency = hertz; });
}

void EQEngine::applyBandGain (int band, float decibels)
{
    if (! isBand (band) || ! std::isfinite (decibels))
        return;

    bands[band].gain = conv::amplitudeFromDecibels (decibels);
    bands[band].updateCoefficients();
    settings.modify ([band, decibels] (EQSettings& s) { s.bands[band].gain = decibels; });
}

void EQEngine::applyBandQ (int band, float q)
{
    if (! isBand (band) || ! std::isfinite (q))
        return;

    if (static_cast<double> (q) < static_cast<double> (conv::lowestQ))
        q = conv::lowestQ;

    bands[band].q = q;
    bands[band].updateCoefficients();
    settings.modify ([band, q] (EQSettings& s) { s.bands[band].q = q; });
}

void EQEngine::applyBandType (int band, int type)
{
    if (! isBand (band))
        return;

    endSolo();

    auto& filter = bands[band];
    filter.type = type;
    filter.savedType = type;
    filter.solo = false;
    filter.updateCoefficients();
    settings.modify ([band, type] (EQSettings& s) { s.bands[band].type = type; });
}

void EQEngine::applyBandActive (int band, bool on)
{
    if (! isBand (band))
        return;

    bands[band].active = on;
    settings.modify ([band, on] (EQSettings& s) { s.bands[band].active = on; });
}

void EQEngine::applyHighPassFrequency (float hertz)
{
    if (! std::isfinite (hertz))
        return;

    hiPass.frequency = hertz;
    hiPass.updateCoefficients();
    settings.modify ([hertz] (EQSettings& s) { s.hiPassFrequency = hertz; });
}

void EQEngine::applyLowPassFrequency (float hertz)
{
    if (! std::isfinite (hertz))
        return;

    loPass.frequency = hertz;
    loPass.updateCoefficients();
    settings.modify ([hertz] (EQSettings& s) { s.loPassFrequency = hertz; });
}

void EQEngine::applyPreampType (int row)
{
    row = std::clamp (row, 0, conv::numPreampRows - 1);
    preampBypassed = preampIRs[static_cast<size_t> (row)].bypass;

    // Neutral has no response: the stage keeps the one it has, unused while bypassed.
    if (preampResponses.find (row) != nullptr)
        preampRowToLoad = row;

    settings.modify ([row] (EQSettings& s) { s.preampType = row; });
}

//==============================================================================
void EQEngine::setMasterActive (bool on)
{
    applyMasterActive (on);
    report (index::masterActive);
}

void EQEngine::setMasterGain (float decibels)
{
    applyMasterGain (decibels);
    report (index::masterGain);
}

void EQEngine::setBandFrequency (int band, float hertz)
{
    applyBandFrequency (band, hertz);
    if (isBand (band))
        report (index::firstBandFrequency + band);
}

void EQEngine::setBandGain (int band, float decibels)
{
    applyBandGain (band, decibels);
    if (isBand (band))
        report (index::firstBandGain + band);
}

void EQEngine::setBandQ (int band, float q)
{
    applyBandQ (band, q);
    if (isBand (band))
        report (index::firstBandQ + band);
}

void EQEngine::setBandType (int band, int type)
{
    applyBandType (band, type);

    if (band == 0)
        report (index::band1Type);
    else if (band == numBands - 1)
        report (index::band4Type);
}

void EQEngine::setBandActive (int band, bool on)
{
    applyBandActive (band, on);
    if (isBand (band))
        report (index::firstBandActive + band);
}

void EQEngine::setHighPassFrequency (float hertz)
{
    applyHighPassFrequency (hertz);
    report (index::hiPassFrequency);
}

void EQEngine::setLowPassFrequency (float hertz)
{
    applyLowPassFrequency (hertz);
    report (index::loPassFrequency);
}

void EQEngine::setPreampType (int row)
{
    applyPreampType (row);
    report (index::preampType);
}

void EQEngine::moveBand (int band, float hertz, float decibels, bool activate)
{
    if (! isBand (band) || ! std::isfinite (hertz) || ! std::isfinite (decibels))
        return;

    if (! settings.load().masterActive)
    {
        masterActive = true;
        settings.modify ([] (EQSettings& s) { s.masterActive = true; });
        report (index::masterActive);
    }

    // Plain stores; the reports below come back through the host parameters and recompute the band.
    auto& filter = bands[band];
    filter.active = activate;
    filter.frequency = hertz;
    filter.gain = conv::amplitudeFromDecibels (decibels);

    settings.modify (
        [&] (EQSettings& s)
        {
            s.bands[band].frequency = hertz;
            s.bands[band].gain = decibels;
            s.bands[band].active = activate;
        });

    report (index::firstBandGain + band);
    report (index::firstBandFrequency + band);
    report (index::firstBandActive + band);
}

int EQEngine::setBandSolo (int band, bool on)
{
    if (! isBand (band))
        return soloBand;

    for (int b = 0; b < numBands; ++b)
    {
        auto& filter = bands[b];

        if (b == band && on)
        {
            // A band soloed twice keeps the type it had before its first solo.
            if (! filter.solo.exchange (true))
                filter.savedType = filter.type.load();

            filter.type = FilterType::soloSubstitute (filter.savedType);
        }
        else
        {
            filter.type = filter.savedType.load();
            filter.solo = false;
        }

        filter.updateCoefficients();
    }

    soloBand = on ? band : -1;
    return soloBand;
}

void EQEngine::setMeterReleaseTime (float milliseconds)
{
    for (size_t m = 0; m < followers.size(); ++m)
        followers[m].setTimes (m == phase ? phaseAttackMs : levelAttackMs, milliseconds);
}

void EQEngine::getMeterValues (float& inL, float& inR, float& outL, float& outR,
                               float& phaseValue) const noexcept
{
    inL = meterValues[inputLeft].load (std::memory_order_relaxed);
    inR = meterValues[inputRight].load (std::memory_order_relaxed);
    outL = meterValues[outputLeft].load (std::memory_order_relaxed);
    outR = meterValues[outputRight].load (std::memory_order_relaxed);
    phaseValue = meterValues[phase].load (std::memory_order_relaxed);
}

void EQEngine::zeroMeterValues() noexcept
{
    for (auto& value : meterValues)
        value.store (0.0f, std::memory_order_relaxed);
}

void EQEngine::endSolo()
{
    if (soloBand < 0)
        return;

    for (auto& filter : bands)
    {
        filter.type = filter.savedType.load();
        filter.solo = false;
        filter.updateCoefficients();
    }

    soloBand = -1;
}

//==============================================================================
float EQEngine::getParameterNormalised (int parameterIndex) const noexcept
{
    return normalisedParameterValue (settings.load(), parameterIndex);
}

void EQEngine::setParameterNormalised (int parameterIndex, float v)
{
    // A host may send anything; values that are not numbers never reach the filters.
    if (! std::isfinite (v))
        return;

    if (parameterIndex >= index::firstBandFrequency && parameterIndex < index::firstBandGain)
        return applyBandFrequency (parameterIndex - index::firstBandFrequency, conv::frequencyHertz (v));
    if (parameterIndex >= index::firstBandGain && parameterIndex < index::firstBandQ)
        return applyBandGain (parameterIndex - index::firstBandGain, conv::bandGainDecibels (v));
    if (parameterIndex >= index::firstBandQ && parameterIndex < index::band1Type)
        return applyBandQ (parameterIndex - index::firstBandQ, conv::qValue (v));
    if (parameterIndex >= index::firstBandActive && parameterIndex < index::loPassFrequency)
        return applyBandActive (parameterIndex - index::firstBandActive, conv::switchOn (v));

    switch (parameterIndex)
    {
        case index::masterActive:
            return applyMasterActive (conv::switchOn (v));
        case index::masterGain:
            return applyMasterGain (conv::masterGainDecibels (v));
        case index::band1Type:
            return applyBandType (0, conv::typeCode (v));
        case index::band4Type:
            return applyBandType (numBands - 1, conv::typeCode (v));
        case index::loPassFrequency:
            return applyLowPassFrequency (conv::frequencyHertz (v));
        case index::hiPassFrequency:
            return applyHighPassFrequency (conv::frequencyHertz (v));
        case index::preampType:
            return applyPreampType (conv::preampRow (v));
        default:
            return;
    }
}

void EQEngine::report (int parameterIndex)
{
    if (notifyParameterChanges && parameterListener)
        parameterListener (parameterIndex, getParameterNormalised (parameterIndex));
}

//==============================================================================
void EQEngine::resetToDefaults (bool reportChanges)
{
    notifyParameterChanges = reportChanges;
    settings.store (defaultSettings);

    for (int b = 0; b < numBands; ++b)
    {
        const auto& defaults = defaultSettings.bands[b];
        setBandGain (b, defaults.gain);
        setBandFrequency (b, defaults.frequency);
        setBandQ (b, defaults.q);
        setBandType (b, defaults.type);
        setBandActive (b, defaults.active);
    }

    setHighPassFrequency (defaultSettings.hiPassFrequency);
    setLowPassFrequency (defaultSettings.loPassFrequency);
    setMasterGain (defaultSettings.masterGain);

    // The preamp returns to Neutral with the rest, so that what is heard matches the settings and the
    // host parameter.
    setPreampType (defaultSettings.preampType);

    setMasterActive (defaultSettings.masterActive);
    notifyParameterChanges = true;
}

void EQEngine::resetState (bool clearAnalyzer)
{
    resetAllHistories();
    zeroMeterValues();

    if (clearAnalyzer && analyzer != nullptr)
        analyzer->clear();
}

void EQEngine::resetAllHistories() noexcept
{
    forEachFilter ([] (EQFilter& filter) { filter.resetHistory(); });
}

//==============================================================================
void EQEngine::loadRequestedPreamp() noexcept
{
    const int row = preampRowToLoad.exchange (-1, std::memory_order_acq_rel);
    if (row < 0)
        return;

    preampConvolver.setResponse (preampResponses.find (row));
}

void EQEngine::runPreamp (float* const* channels, int numChannels, int numSamples) noexcept
{
    preampConvolver.process (channels[0], numChannels >= 2 ? channels[1] : nullptr, numSamples);
}

void EQEngine::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    processChannels (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void EQEngine::processSilence (int numChannels, int numSamples) noexcept
{
    const int channels = juce::jmin (numChannels, static_cast<int> (silenceChannels.size()));

    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        const int length = juce::jmin (maximumBlockSize, numSamples - start);
        std::fill (silence.begin(), silence.end(), 0.0f);
        processChannels (silenceChannels.data(), channels, length);
    }
}

void EQEngine::processChannels (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    float* const left = channels[0];
    float* const right = numChannels >= 2 ? channels[1] : nullptr;

    silenceNonFinite (left, numSamples);
    if (right != nullptr)
        silenceNonFinite (right, numSamples);

    loadRequestedPreamp();

    if (! preampBypassed.load (std::memory_order_relaxed))
        runPreamp (channels, numChannels, numSamples);

    forEachFilter ([] (EQFilter& filter) { filter.beginBlock(); });
    analyzer->beginBlock();

    // The stages of this block: high-pass above 20 Hz, the soloed band or the active bands, the output
    // gain, low-pass below 20 kHz.
    const bool eqOn = masterActive.load (std::memory_order_relaxed);
    EQFilter* stagesBeforeGain[1 + numBands];
    int numStagesBeforeGain = 0;
    EQFilter* lastStage = nullptr;

    if (eqOn)
    {
        if (hiPass.frequency.load (std::memory_order_relaxed) > 20.0f)
            stagesBeforeGain[numStagesBeforeGain++] = &hiPass;

        if (const int solo = soloBand.load (std::memory_order_relaxed); isBand (solo))
            stagesBeforeGain[numStagesBeforeGain++] = &bands[solo];
        else
            for (auto& band : bands)
                if (band.active.load (std::memory_order_relaxed))
                    stagesBeforeGain[numStagesBeforeGain++] = &band;

        if (loPass.frequency.load (std::memory_order_relaxed) < 20000.0f)
            lastStage = &loPass;
    }

    const float gain = masterGain.load (std::memory_order_relaxed);
    const bool feedAnalyzer = analyzerOn.load (std::memory_order_relaxed);
    const bool feedBeforeEq = feedAnalyzer && analyzerPre.load (std::memory_order_relaxed);
    const bool feedAfterEq = feedAnalyzer && ! feedBeforeEq;

    // The four level followers run side by side in the lanes of one vector: input left and right,
    // output left and right; each lane follows exactly as a single follower does.
    const StereoFrame attacks = loadLevelCoefficients (followers, &LevelFollower::attack);
    const StereoFrame releases = loadLevelCoefficients (followers, &LevelFollower::release);
    StereoFrame levels { followers[inputLeft].value, followers[inputRight].value, followers[outputLeft].value,
                         followers[outputRight].value };
    StereoFrame magnitudes {};

    float phaseLevel = followers[phase].value;
    float phaseInput = followers[phase].lastInput;
    const float phaseAttack = followers[phase].attack.load (std::memory_order_relaxed);
    const float phaseRelease = followers[phase].release.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        StereoFrame frame { left[i], right != nullptr ? right[i] : left[i], 0.0f, 0.0f };
        const float inputL = frame[0], inputR = frame[1];

        if (feedBeforeEq)
            analyzer->pushSample (frame[0] + frame[1]);

        if (eqOn)
        {
            for (int s = 0; s < numStagesBeforeGain; ++s)
                frame = stagesBeforeGain[s]->process (frame);

            frame *= gain;

            if (lastStage != nullptr)
                frame = lastStage->process (frame);

            left[i] = frame[0];
            if (right != nullptr)
                right[i] = frame[1];

            magnitudes = absolute (StereoFrame { inputL, inputR, frame[0], frame[1] });
        }
        else
        {
            magnitudes = absolute (StereoFrame { inputL, inputR, silentOutput, silentOutput });
        }

        if (feedAfterEq)
            analyzer->pushSample (frame[1] + frame[0]);

        levels = follow (levels, magnitudes, attacks, releases);

        // Phase: the channels' difference relative to their level, 0 in phase and towards 1 when opposed.
        const float sum = levels[2] + levels[3];
        const float scale = sum < 0.001f ? 0.0f : 1.0f / (sum + 1.0e-8f);
        phaseInput = std::abs ((frame[0] - frame[1]) * scale);
        phaseLevel = LevelFollower::follow (phaseLevel, phaseInput, phaseAttack, phaseRelease);
    }

    for (size_t m = 0; m < phase; ++m)
    {
        followers[m].value = levels[m];
        followers[m].lastInput = magnitudes[m];
        meterValues[m].store (levels[m], std::memory_order_relaxed);
    }

    followers[phase].value = phaseLevel;
    followers[phase].lastInput = phaseInput;
    meterValues[phase].store (std::clamp (phaseLevel, 0.0f, 1.0f), std::memory_order_relaxed);
}

juce::String EQEngine::getFilterTypeName (int type)
{
    switch (type)
    {
        case FilterType::peak:
            return "Peak";
        case FilterType::lowShelf:
            return "Lo-Shelf";
        case FilterType::highShelf:
            return "Hi-Shelf";
        case FilterType::lowPass:
            return "Lo-Pass";
        case FilterType::highPass:
            return "Hi-Pass";
        case FilterType::bandPass:
            return "BandPass";
        default:
            return {};
    }
}
