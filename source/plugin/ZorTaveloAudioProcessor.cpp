#include "plugin/ZorTaveloAudioProcessor.h"

#include "input/NumberReader.h"
#include "input/StateDocument.h"
#include "model/ParameterConversion.h"
#include "platform/CrashLog.h"
#include "plugin/ZorParameter.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace
{
const juce::String programName ("ZorTavelo");
const juce::String presetTag ("ZorPRESET");
const juce::String parameterTag ("PARAM");

// The order in which a program change resets the parameters and tells the host: band by band (gain,
// frequency, Q, type where it has one, activation), then the high-pass, the low-pass, the output gain,
// the preamp, and the master switch last.
constexpr auto programResetOrder = []
{
    namespace index = ParameterIndex;
    std::array<int, index::count> order {};
    size_t next = 0;
    constexpr int lastBand = EQEngine::numBands - 1;
    for (int b = 0; b <= lastBand; ++b)
    {
        for (const int first : { index::firstBandGain, index::firstBandFrequency, index::firstBandQ })
            order[next++] = first + b;
        if (b == 0 || b == lastBand)
            order[next++] = b == 0 ? index::band1Type : index::band4Type;
        order[next++] = index::firstBandActive + b;
    }
    for (const int i : { index::hiPassFrequency, index::loPassFrequency, index::masterGain, index::preampType,
                         index::masterActive })
        order[next++] = i;
    return order;
}();

bool isUsableSampleRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate > 0.0;
}
} // namespace

ZorTaveloAudioProcessor::ZorTaveloAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , engines (makeEngine (defaultSampleRate, defaultBlockSize))
{
    // A plug-in records only its own faults; the stand-alone app's process is ours.
    CrashLog::acquire (wrapperType == wrapperType_Standalone ? CrashLog::Coverage::wholeProcess
                                                             : CrashLog::Coverage::ownCode);

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        auto parameter = std::make_unique<ZorParameter> (i);
        parameter->onValueChanged = [this, i] (float value)
        {
            const EngineOwner::Use current (engines);
            current->setParameterNormalised (i, value);
        };
        parameters[static_cast<size_t> (i)] = parameter.get();
        addParameter (parameter.release());
    }
}

ZorTaveloAudioProcessor::~ZorTaveloAudioProcessor()
{
    CrashLog::release();
}

const juce::String ZorTaveloAudioProcessor::getName() const
{
    return programName;
}

//==============================================================================
std::unique_ptr<EQEngine> ZorTaveloAudioProcessor::makeEngine (double sampleRate, int maximumBlockSize)
{
    // The new engine starts with the current settings, before any thread can reach it.
    auto newEngine = std::make_unique<EQEngine> (static_cast<float> (sampleRate), maximumBlockSize);
    applySettingsTo (*newEngine);
    return newEngine;
}

void ZorTaveloAudioProcessor::applySettingsTo (EQEngine& engine) const
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] != nullptr)
            engine.setParameterNormalised (static_cast<int> (i), parameters[i]->getValue());

    engine.setAnalyzerOn (analyzerOn);
    engine.setAnalyzerPre (analyzerPre);
    engine.setMeterReleaseTime (meterReleaseMilliseconds);
}

std::array<float, MeterBank::numMeters> ZorTaveloAudioProcessor::meterValues() const noexcept
{
    const EngineOwner::Use current (engines);
    const auto& meters = current->getMeters();
    std::array<float, MeterBank::numMeters> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = meters.getValue (static_cast<MeterBank::Meter> (i));
    return values;
}

ParameterEdits::Parameters ZorTaveloAudioProcessor::getHostParameters() const
{
    ParameterEdits::Parameters hostParameters {};
    std::copy (parameters.begin(), parameters.end(), hostParameters.begin());
    return hostParameters;
}

void ZorTaveloAudioProcessor::setAnalyzerOn (bool on)
{
    analyzerOn = on;
    const EngineOwner::Use current (engines);
    current->setAnalyzerOn (on);
}

void ZorTaveloAudioProcessor::setAnalyzerPre (bool pre)
{
    analyzerPre = pre;
    const EngineOwner::Use current (engines);
    current->setAnalyzerPre (pre);
}

void ZorTaveloAudioProcessor::setMeterReleaseTime (float milliseconds)
{
    meterReleaseMilliseconds = milliseconds;
    const EngineOwner::Use current (engines);
    current->setMeterReleaseTime (milliseconds);
}

void ZorTaveloAudioProcessor::notifyHostOfAllParameters()
{
    for (auto* parameter : parameters)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

EQEngine* ZorTaveloAudioProcessor::bindEditorToEngine()
{
    auto* bound = engines.bindEditor();
    engines.releaseUnreachable();
    return bound;
}

void ZorTaveloAudioProcessor::unbindEditorFromEngine()
{
    engines.unbindEditor();
    engines.releaseUnreachable();
}

bool ZorTaveloAudioProcessor::replaceEngineFor (double sampleRate, int maximumBlockSize)
{
    const std::lock_guard<std::mutex> lock (prepareLock);

    if (sampleRate == currentSampleRate && maximumBlockSize == currentBlockSize)
        return false;

    currentSampleRate = sampleRate;
    currentBlockSize = maximumBlockSize;
    engines.install (makeEngine (sampleRate, maximumBlockSize));
    return true;
}

void ZorTaveloAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (! isUsableSampleRate (sampleRate))
        return;

    // An LV2 host learns values only from the plug-in's reports, which its user interface writes to the
    // host's ports with the values current then: one that has just inserted the plug-in hears them all.
    const bool replaced = replaceEngineFor (sampleRate, maximumExpectedSamplesPerBlock);
    if (wrapperType == wrapperType_LV2)
        notifyHostOfAllParameters();

    if (! replaced)
        return;

    // Values changed while the engine was being built reach it now.
    {
        const EngineOwner::Use current (engines);
        applySettingsTo (*current);
    }

    // The engine replaced is freed here, on the host's thread, unless the editor still shows it; the
    // editor lets go of it when it next looks at the processor's engine.
    engines.releaseUnreachable();
}

void ZorTaveloAudioProcessor::releaseResources()
{
    const EngineOwner::Use current (engines);
    current->resetState (true);
}

void ZorTaveloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int lastChannelToClear = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = getTotalNumInputChannels(); channel < lastChannelToClear; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const EngineOwner::Use current (engines);
    current->processBlock (buffer);
}

void ZorTaveloAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's audio passes untouched; the engine runs on silence of its own so that its meters and
    // filters decay while bypassed.
    const juce::ScopedNoDenormals noDenormals;
    const EngineOwner::Use current (engines);
    current->processSilence (buffer.getNumChannels(), buffer.getNumSamples());
}

bool ZorTaveloAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    const bool monoOrStereo =
        output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
    return monoOrStereo && layouts.getMainInputChannelSet() == output;
}

double ZorTaveloAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool ZorTaveloAudioProcessor::acceptsMidi() const
{
    return false;
}

bool ZorTaveloAudioProcessor::producesMidi() const
{
    return false;
}

bool ZorTaveloAudioProcessor::isMidiEffect() const
{
    return false;
}

bool ZorTaveloAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int ZorTaveloAudioProcessor::getNumPrograms()
{
    return 1;
}

int ZorTaveloAudioProcessor::getCurrentProgram()
{
    return 0;
}

void ZorTaveloAudioProcessor::setCurrentProgram (int)
{
    for (const int i : programResetOrder)
    {
        auto* parameter = parameters[static_cast<size_t> (i)];
        parameter->setValue (parameter->getDefaultValue());
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    }
}

const juce::String ZorTaveloAudioProcessor::getProgramName (int)
{
    return programName;
}

void ZorTaveloAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
int ZorTaveloAudioProcessor::findParameterIndex (const juce::String& id)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (id == parameterTable[i].id)
            return static_cast<int> (i);

    return -1;
}

void ZorTaveloAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (presetTag);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto* parameter = parameters[i];
        const float value = parameter->getValue();

        auto* element = root.createNewChildElement (parameterTag);
        element->setAttribute ("ID", parameter->getParameterID());
        element->setAttribute ("ValueFloat", static_cast<double> (value));
        element->setAttribute ("ValueMidi", ParameterConversion::truncateToInt (
                                                static_cast<float> (parameter->getMidiMaximum()) * value));
        element->addTextElement (parameterTable[i].name);
    }

    copyXmlToBinary (root, destData);
}

void ZorTaveloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto document = StateDocument::read (data, sizeInBytes);

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (presetTag))
        return;

    for (const auto* element : document->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (parameterTag))
            continue;

        const int index = findParameterIndex (element->getStringAttribute ("ID"));
        if (index < 0)
            continue;

        // Values are applied as saved, also outside 0..1; only what no float can hold is refused.
        const double value = NumberReader::readDouble (element->getStringAttribute ("ValueFloat"));
        if (std::isfinite (value) && std::abs (value) <= static_cast<double> (FLT_MAX))
            parameters[static_cast<size_t> (index)]->setValue (static_cast<float> (value));
    }

    // A VST3 host reads the restored values itself. An LV2 host learns values only from the plug-in's
    // reports, which its user interface writes to the host's ports.
    if (wrapperType == wrapperType_LV2)
        notifyHostOfAllParameters();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorTaveloAudioProcessor();
}
