/*
 * Implements the engine. Every real-unit setter and every normalised host value passes through one
 * static table that maps a parameter index to the apply function of its group. That function
 * updates the filter or atomic the audio thread reads and records the value in the settings
 * record. On the audio thread, processChannels silences non-finite input, switches to any preamp
 * response requested from another thread, and runs the preamp unless it is bypassed. It then runs
 * the stages chosen by forEachStage, with the analyzer tap and the meters. The same stage
 * selection drives evaluateResponse, so the drawn curve follows the audio path except during a
 * solo.
 */
#include "engine/EQEngine.h"

#include "model/ParameterConversion.h"
#include "model/ParameterTable.h"
#include "model/PreampTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
namespace conv = ParameterConversion;
namespace index = ParameterIndex;

bool isBand (int band) noexcept
{
    return band >= 0 && band < EQEngine::numBands;
}

// Replaces NaN and infinite samples with silence. Tests the exponent bits, so that it holds whatever
// floating-point options the code is built with.
void silenceNonFinite (float* samples, int numSamples) noexcept
{
    // The single-precision exponent field; all of its bits set means infinity or NaN, whatever the
    // mantissa holds.
    constexpr std::uint32_t exponentBits = 0x7f800000u;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        // Copying the bits instead of casting the pointer keeps the read well defined under strict
        // aliasing.
        std::memcpy (&bits, samples + i, sizeof (bits));
        if ((bits & exponentBits) == exponentBits)
            samples[i] = 0.0f;
    }
}

} // namespace

EQEngine::EQEngine (float newSampleRate, int blockSize)
    : sampleRate (newSampleRate)
    , maximumBlockSize (juce::jmax (1, blockSize))
    , preampResponses (static_cast<double> (newSampleRate), maximumBlockSize)
    , preampConvolver (preampResponses.getPartitionSize(), preampResponses.getMaximumPartitions())
    , meters (newSampleRate)
    , analyzerFeed (newSampleRate)
{
    hiPass.prepare (sampleRate, FilterType::highPass);
    loPass.prepare (sampleRate, FilterType::lowPass);

    // Band 0 is a low shelf, the two middle bands are peaks and the last band is a high shelf;
    // applyBandType can change these later.
    const int bandTypes[numBands] = { FilterType::lowShelf, FilterType::peak, FilterType::peak,
                                      FilterType::highShelf };
    for (int b = 0; b < numBands; ++b)
        bands[b].prepare (sampleRate, bandTypes[b]);

    setMeterReleaseTime (1000.0f);

    // Goes through the real-unit setters, so the filters, the atomics and the record all start
    // from defaultSettings together.
    resetToDefaults();

    // Sized here, off the audio thread, so that processSilence never allocates.
    silence.assign (silenceChannels.size() * static_cast<size_t> (maximumBlockSize), 0.0f);
    for (size_t c = 0; c < silenceChannels.size(); ++c)
        silenceChannels[c] = silence.data() + c * static_cast<size_t> (maximumBlockSize);
}

//==============================================================================
void EQEngine::applyMasterActive (bool on)
{
    masterActive = on;

    // Switching off clears the filter histories and the meters, so switching back on replays no
    // stale state.
    if (! on)
    {
        resetAllHistories();
        meters.zeroValues();
    }

    settings.modify ([on] (EQSettings& s) { s.masterActive = on; });
}

void EQEngine::applyMasterGain (float decibels)
{
    // A non-finite value is dropped before anything changes, so the filters and the record keep
    // the last good value.
    if (! std::isfinite (decibels))
        return;

    // Held linear for the audio path, while the record keeps decibels.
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

    // Q is bounded only from below, and the raised value is the one recorded, so the host reads
    // back conv::lowestQ.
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

    // Ends any solo first, so every band gets its saved type back; the new type then becomes both
    // the live and the saved type of this band.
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

    // Activity only decides whether forEachStage visits the band, so the coefficients need no
    // update.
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
    // Rows out of range are clamped: -3 becomes 0, and a row past the table becomes the last one.
    row = std::clamp (row, 0, conv::numPreampRows - 1);
    // The bypass flag takes effect on the next block; the response itself is switched by the audio
    // thread in loadRequestedPreamp.
    preampBypassed = preampIRs[static_cast<size_t> (row)].bypass;

    // Neutral has no response: the stage keeps the one it has, unused while bypassed.
    if (preampResponses.find (row) != nullptr)
        preampRowToLoad = row;

    settings.modify ([row] (EQSettings& s) { s.preampType = row; });
}

//==============================================================================
const EQEngine::ParameterSetter& EQEngine::setterFor (int parameterIndex) noexcept
{
    using Apply = void (*) (EQEngine&, int, float);

    // Built once at compile time. Each index holds the first index of its group and the function
    // that applies it, so the second band's frequency reaches applyBandFrequency as element 1.
    static constexpr auto table = []
    {
        std::array<ParameterSetter, index::count> setters {};
        const auto group = [&setters] (int first, int count, Apply apply)
        {
            for (int i = first; i < first + count; ++i)
                setters[static_cast<size_t> (i)] = { first, apply };
        };

        group (index::masterActive, 1, [] (EQEngine& e, int, float on) { e.applyMasterActive (on > 0.0f); });
        group (index::masterGain, 1, [] (EQEngine& e, int, float decibels) { e.applyMasterGain (decibels); });
        group (index::firstBandFrequency, numBands,
               [] (EQEngine& e, int band, float hertz) { e.applyBandFrequency (band, hertz); });
        group (index::firstBandGain, numBands,
               [] (EQEngine& e, int band, float decibels) { e.applyBandGain (band, decibels); });
        group (index::firstBandQ, numBands, [] (EQEngine& e, int band, float q) { e.applyBandQ (band, q); });
        // Only the outer bands' types are host parameters, so each forms a group of one that names
        // its band directly.
        group (index::band1Type, 1,
               [] (EQEngine& e, int, float type) { e.applyBandType (0, conv::truncateToInt (type)); });
        group (index::band4Type, 1,
               [] (EQEngine& e, int, float type)
               { e.applyBandType (numBands - 1, conv::truncateToInt (type)); });
        group (index::firstBandActive, numBands,
               [] (EQEngine& e, int band, float on) { e.applyBandActive (band, on > 0.0f); });
        group (index::loPassFrequency, 1,
               [] (EQEngine& e, int, float hertz) { e.applyLowPassFrequency (hertz); });
        group (index::hiPassFrequency, 1,
               [] (EQEngine& e, int, float hertz) { e.applyHighPassFrequency (hertz); });
        group (index::preampType, 1,
               [] (EQEngine& e, int, float row) { e.applyPreampType (conv::truncateToInt (row)); });
        return setters;
    }();

    // Not bounds-checked: setParameterNormalised checks the index, and the real-unit setters pass
    // only known indices.
    return table[static_cast<size_t> (parameterIndex)];
}

void EQEngine::setParameter (int parameterIndex, float value)
{
    const auto& setter = setterFor (parameterIndex);
    setter.apply (*this, parameterIndex - setter.firstIndex, value);
}

void EQEngine::setMasterActive (bool on)
{
    setParameter (index::masterActive, on ? 1.0f : 0.0f);
}

void EQEngine::setMasterGain (float decibels)
{
    setParameter (index::masterGain, decibels);
}

void EQEngine::setBandFrequency (int band, float hertz)
{
    // An out-of-range band would land on an index of another parameter group, so it is checked
    // here.
    if (isBand (band))
        setParameter (index::firstBandFrequency + band, hertz);
}

void EQEngine::setBandGain (int band, float decibels)
{
    if (isBand (band))
        setParameter (index::firstBandGain + band, decibels);
}

void EQEngine::setBandQ (int band, float q)
{
    if (isBand (band))
        setParameter (index::firstBandQ + band, q);
}

void EQEngine::setBandType (int band, int type)
{
    // Only the outer bands' types are host parameters.
    if (band == 0)
        setParameter (index::band1Type, static_cast<float> (type));
    else if (band == numBands - 1)
        setParameter (index::band4Type, static_cast<float> (type));
    else
        applyBandType (band, type);
}

void EQEngine::setBandActive (int band, bool on)
{
    if (isBand (band))
        setParameter (index::firstBandActive + band, on ? 1.0f : 0.0f);
}

void EQEngine::setHighPassFrequency (float hertz)
{
    setParameter (index::hiPassFrequency, hertz);
}

void EQEngine::setLowPassFrequency (float hertz)
{
    setParameter (index::loPassFrequency, hertz);
}

void EQEngine::setPreampType (int row)
{
    setParameter (index::preampType, static_cast<float> (row));
}

int EQEngine::setBandSolo (int band, bool on)
{
    // An invalid band changes nothing and reports the current solo.
    if (! isBand (band))
        return soloBand;

    for (int b = 0; b < numBands; ++b)
    {
        auto& filter = bands[b];

        // Every band other than the one being soloed gets its saved type back, so at most one band
        // is soloed. A call with on false restores every band and clears the solo, whichever band
        // it names.
        if (b == band && on)
        {
            // A band soloed twice keeps the type it had before its first solo.
            if (! filter.solo.exchange (true))
                filter.savedType = filter.type.load();

            // The substitute is derived from the saved type, never from a type already
            // substituted.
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

void EQEngine::setAnalyzerOn (bool on) noexcept
{
    analyzerOn = on;
    // Clearing at switch-off means that switching back on shows no stale spectrum.
    if (! on)
        analyzerFeed.clear();
}

void EQEngine::setAnalyzerPre (bool pre) noexcept
{
    analyzerPre = pre;
}

void EQEngine::getMeterValues (float& inL, float& inR, float& outL, float& outR,
                               float& phaseValue) const noexcept
{
    inL = meters.getValue (MeterBank::inputLeft);
    inR = meters.getValue (MeterBank::inputRight);
    outL = meters.getValue (MeterBank::outputLeft);
    outR = meters.getValue (MeterBank::outputRight);
    phaseValue = meters.getValue (MeterBank::phase);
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
    // Reads the settings record, so the host sees the values as last applied, including a raised Q
    // and a clamped preamp row.
    return normalisedParameterValue (settings.load(), parameterIndex);
}

void EQEngine::setParameterNormalised (int parameterIndex, float v)
{
    // A host may send anything; values that are not numbers never reach the filters.
    if (! std::isfinite (v) || parameterIndex < 0 || parameterIndex >= index::count)
        return;

    const auto& setter = setterFor (parameterIndex);
    // The real value goes through the same apply functions as the real-unit setters.
    setter.apply (*this, parameterIndex - setter.firstIndex, realFromNormalised (parameterIndex, v));
}

//==============================================================================
void EQEngine::resetToDefaults()
{
    // The whole record is stored first; the setters then push each value into the filters and
    // record it again.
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

    // Applied last, so that when the defaults switch the EQ off, the histories and meters are
    // cleared after every filter has its new coefficients.
    setMasterActive (defaultSettings.masterActive);
}

void EQEngine::resetState (bool clearAnalyzer)
{
    resetAllHistories();
    meters.zeroValues();

    if (clearAnalyzer)
        analyzerFeed.clear();
}

void EQEngine::resetAllHistories() noexcept
{
    forEachFilter ([] (EQFilter& filter) { filter.resetHistory(); });
}

//==============================================================================
void EQEngine::loadRequestedPreamp() noexcept
{
    // Reading the request and writing -1 in one exchange loads each request once; a newer request
    // made between blocks replaces an older one.
    const int row = preampRowToLoad.exchange (-1, std::memory_order_acq_rel);
    if (row < 0)
        return;

    preampConvolver.setResponse (preampResponses.find (row));
}

void EQEngine::runPreamp (float* const* channels, int numChannels, int numSamples) noexcept
{
    // A mono buffer gives the convolver a null right channel.
    preampConvolver.process (channels[0], numChannels >= 2 ? channels[1] : nullptr, numSamples);
}

void EQEngine::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    processChannels (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void EQEngine::processSilence (int numChannels, int numSamples) noexcept
{
    // Only as many channels as there are silence buffers run.
    const int channels = juce::jmin (numChannels, static_cast<int> (silenceChannels.size()));

    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        // For example, 5000 samples with a block size of 2048 run as 2048, 2048 and 904.
        const int length = juce::jmin (maximumBlockSize, numSamples - start);
        // Refilled for every chunk because processChannels works in place and leaves the last
        // chunk's output in the buffer.
        std::fill (silence.begin(), silence.end(), 0.0f);
        processChannels (silenceChannels.data(), channels, length);
    }
}

void EQEngine::processChannels (float* const* channels, int numChannels, int numSamples) noexcept
{
    // A null or empty block returns before the preamp request is read, so the request waits for
    // the next block.
    if (channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    float* const left = channels[0];
    float* const right = numChannels >= 2 ? channels[1] : nullptr;

    // Removed before anything else runs, so neither the convolution nor the filter histories take
    // in a non-finite sample.
    silenceNonFinite (left, numSamples);
    if (right != nullptr)
        silenceNonFinite (right, numSamples);

    loadRequestedPreamp();

    if (! preampBypassed.load (std::memory_order_relaxed))
        runPreamp (channels, numChannels, numSamples);

    // Every filter and the analyzer's audio buffer get beginBlock, including stages this block
    // skips.
    forEachFilter ([] (EQFilter& filter) { filter.beginBlock(); });
    analyzerFeed.audio().beginBlock();

    runChain (left, right, numSamples, selectAnalyzerTap());
}

template <typename Engine, typename Visit>
void EQEngine::forEachStage (Engine& engine, StageUse use, Visit&& visit) noexcept
{
    // The solo is read once, so that one pass sees a single choice.
    const int solo = engine.soloBand.load (std::memory_order_relaxed);
    const bool soloed = isBand (solo);
    // The audio path keeps the pass filters during a solo; only the display leaves them out.
    const bool passFilters = ! (soloed && use == StageUse::display);

    // Strict comparisons: a high-pass at exactly 20 Hz or a low-pass at exactly 20000 Hz stays out
    // of the chain.
    if (passFilters && engine.hiPass.frequency.load (std::memory_order_relaxed) > highPassOffHertz)
        visit (engine.hiPass);

    for (int b = 0; b < numBands; ++b)
        if (soloed ? b == solo : engine.bands[b].active.load (std::memory_order_relaxed))
            visit (engine.bands[b]);

    if (passFilters && engine.loPass.frequency.load (std::memory_order_relaxed) < lowPassOffHertz)
        visit (engine.loPass);
}

ChainStages EQEngine::selectStages() noexcept
{
    ChainStages chain;
    chain.gain = masterGain.load (std::memory_order_relaxed);

    forEachStage (*this, StageUse::audio,
                  [this, &chain] (EQFilter& filter)
                  {
                      // At most every band and both pass filters are visited, which is
                      // ChainStages::maxStages.
                      chain.stages[static_cast<size_t> (chain.numStages++)] = &filter.getBiquad();
                      // With the low-pass in the chain, the gain is applied before it rather than
                      // on the output.
                      if (&filter == &loPass)
                          chain.gainOnOutput = false;
                  });
    return chain;
}

EQEngine::AnalyzerTap EQEngine::selectAnalyzerTap() const noexcept
{
    if (! analyzerOn.load (std::memory_order_relaxed))
        return AnalyzerTap::none;

    return analyzerPre.load (std::memory_order_relaxed) ? AnalyzerTap::beforeEq : AnalyzerTap::afterEq;
}

// One pass over the block: the analyzer's tap before the EQ, the stages (with the EQ on), the tap
// after, and the meters on the input and the output.
void EQEngine::runChain (float* left, float* right, int numSamples, AnalyzerTap tap) noexcept
{
    const TapTargets targets { analyzerFeed.audio(), tap == AnalyzerTap::beforeEq,
                               tap == AnalyzerTap::afterEq, meters };
    const ChainCode code = chainCode.load (std::memory_order_relaxed);

    // runBypassed gets the same taps and meters, so the analyzer and meters keep running with the
    // EQ off.
    if (masterActive.load (std::memory_order_relaxed))
        runStages (code, left, right, numSamples, selectStages(), targets);
    else
        runBypassed (code, left, right, numSamples, targets);
}

juce::String EQEngine::getFilterTypeName (int type)
{
    return FilterType::name (type);
}

void EQEngine::evaluateResponse (float firstFrequency, float frequencyStep, float* magnitudes,
                                 int count) const noexcept
{
    // Room for every band and both pass filters, the most forEachStage can visit.
    std::array<const EQFilter*, numBands + 2> stages {};
    size_t numStages = 0;
    forEachStage (*this, StageUse::display, [&] (const EQFilter& filter) { stages[numStages++] = &filter; });

    std::array<BiquadCoefficients, numBands + 2> coefficients;
    // Coefficients are copied once per call rather than once per frequency.
    for (size_t s = 0; s < numStages; ++s)
        coefficients[s] = stages[s]->getCoefficients();

    for (int k = 0; k < count; ++k)
    {
        // Frequencies step linearly: a first frequency of 20 with a step of 10 and a count of 3
        // gives 20, 30 and 40 Hz.
        const float frequency = firstFrequency + frequencyStep * static_cast<float> (k);
        // The stages' linear magnitudes multiply in double precision; with no stages the result is
        // 1 at every frequency.
        double magnitude = 1.0;

        for (size_t s = 0; s < numStages; ++s)
            magnitude *= coefficients[s].getMagnitudeForFrequency (frequency, stages[s]->getSampleRate());

        magnitudes[k] = static_cast<float> (magnitude);
    }
}
