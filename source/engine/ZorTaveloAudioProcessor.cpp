/*
 * Hosts an EQEngine held by an EngineOwner, which each thread reaches through an EngineOwner::Use
 * for one call. Host parameters and the engine mirror each other: a parameter's onValueChanged
 * forwards to the current engine, and the engine's listener writes back and notifies the host.
 * prepareToPlay rebuilds the engine when the rate or block size changes; completeEngineReplacement
 * then rebinds the editor, drops unreachable engines and reports every parameter, on the message
 * thread. State is saved as one PARAM element per parameter and read back through StateDocument.
 */
#include "ZorTaveloAudioProcessor.h"

#include "NumberReader.h"
#include "ParameterConversion.h"
#include "StateDocument.h"
#include "ZorParameter.h"
#include "screens/CrashLog.h"

#include <cfloat>
#include <cmath>

namespace
{
const juce::String programName ("ZorTavelo");
const juce::String presetTag ("ZorPRESET");
const juce::String parameterTag ("PARAM");

// Zero, negative, NaN or infinite rates are refused, so prepareToPlay keeps the current engine.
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
    // Posted callbacks share messageThreadLink and reach the processor through it; the destructor
    // clears this pointer under the link's lock.
    messageThreadLink->processor = this;
    // A plug-in records only its own faults; the stand-alone app's process is ours.
    CrashLog::acquire (wrapperType == wrapperType_Standalone ? CrashLog::Coverage::wholeProcess
                                                             : CrashLog::Coverage::ownCode);

    // The pointer is kept in parameters before release hands ownership to the processor through
    // addParameter.
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        auto parameter = std::make_unique<ZorParameter> (parameterTable[i]);
        parameter->onValueChanged = [this] (juce::String id, float value)
        {
            // Taking a Use on each change sends it to whichever engine is current then, including
            // one installed after this lambda was made.
            const EngineOwner::Use current (engines);
            current->setParameterNormalised (findParameterIndex (id), value);
        };
        parameters[i] = parameter.get();
        addParameter (parameter.release());
    }

    getEngine()->resetToDefaults (true);
}

ZorTaveloAudioProcessor::~ZorTaveloAudioProcessor()
{
    {
        // The lock waits out a posted completeEngineReplacement that is already running; callbacks
        // that run later find nullptr and do nothing.
        const juce::ScopedLock sl (messageThreadLink->lock);
        messageThreadLink->processor = nullptr;
    }

    CrashLog::release();
}

const juce::String ZorTaveloAudioProcessor::getName() const
{
    return programName;
}

//==============================================================================
std::unique_ptr<EQEngine> ZorTaveloAudioProcessor::makeEngine (double sampleRate, int maximumBlockSize)
{
    auto newEngine = std::make_unique<EQEngine> (static_cast<float> (sampleRate), maximumBlockSize);

    // Changes made inside the engine come back here: the index is range-checked, setValue stores
    // the value and forwards it through onValueChanged, then the host's listeners hear of it.
    newEngine->setParameterListener (
        [this] (int index, float value)
        {
            if (index < 0 || index >= ParameterIndex::count ||
                parameters[static_cast<size_t> (index)] == nullptr)
                return;

            auto* parameter = parameters[static_cast<size_t> (index)];
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        });

    // The new engine starts with the values of the host parameters, before any thread can reach it.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] != nullptr)
            newEngine->setParameterNormalised (static_cast<int> (i), parameters[i]->getValue());

    return newEngine;
}

void ZorTaveloAudioProcessor::notifyHostOfAllParameters()
{
    // Reports each parameter's current value, changed or not.
    for (auto* parameter : parameters)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void ZorTaveloAudioProcessor::completeEngineReplacement()
{
    // The editor is handed the new engine before releaseUnreachable runs.
    if (onEngineRecreated)
        onEngineRecreated (*engines.bindEditor());

    engines.releaseUnreachable();
    notifyHostOfAllParameters();
}

bool ZorTaveloAudioProcessor::replaceEngineFor (double sampleRate, int maximumBlockSize)
{
    // Serialises concurrent prepares so the stored rate and size always match the installed
    // engine; preparing twice at 48000 Hz and 512 samples builds only once.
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

    if (! replaceEngineFor (sampleRate, maximumExpectedSamplesPerBlock))
    {
        // The same engine goes on. An LV2 host learns values only from the plug-in's reports, which its
        // wrapper sends with the values current then: one that has just inserted the plug-in hears them
        // all.
        if (wrapperType == wrapperType_LV2)
            notifyHostOfAllParameters();
        return;
    }

    // Values changed while the engine was being built reach it now.
    for (auto* parameter : parameters)
        parameter->setValue (parameter->getValue());

    // The editor is rebound and the host hears of every parameter again on the message thread. From
    // another thread this is posted, and reports the values current then: a report queued here could
    // reach the host after the host's own next change and undo it.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        completeEngineReplacement();
        return;
    }

    // The lambda captures the shared link, not this, so it can safely run after the processor is
    // gone.
    juce::MessageManager::callAsync (
        [link = messageThreadLink]
        {
            const juce::ScopedLock sl (link->lock);
            if (link->processor != nullptr)
                link->processor->completeEngineReplacement();
        });
}

void ZorTaveloAudioProcessor::releaseResources()
{
    const EngineOwner::Use current (engines);
    // The engine stays installed; only its state is reset.
    current->resetState (true);
}

void ZorTaveloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // For supported layouts the input and output counts are equal, so the loop clears nothing; it
    // bounds itself by the buffer's channel count otherwise.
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
    // Only counts are passed; the host's buffer is never written.
    current->processSilence (buffer.getNumChannels(), buffer.getNumSamples());
}

bool ZorTaveloAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    const bool monoOrStereo =
        output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
    // Mono to mono and stereo to stereo are accepted; mono in with stereo out is refused.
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
    const EngineOwner::Use current (engines);
    // With one program, selecting it resets the engine to defaults.
    current->resetToDefaults (true);
}

const juce::String ZorTaveloAudioProcessor::getProgramName (int)
{
    return programName;
}

void ZorTaveloAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
int ZorTaveloAudioProcessor::findParameterIndex (const juce::String& id)
{
    // Linear search; -1 for an unknown ID, which callers skip.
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
        // Written but never read back: setStateInformation uses ID and ValueFloat; with a maximum
        // of 127 and value 0.5 the product is 63.5 before truncateToInt.
        element->setAttribute ("ValueMidi", ParameterConversion::truncateToInt (
                                                static_cast<float> (parameter->getMidiMaximum()) * value));
        element->addTextElement (parameterTable[i].name);
    }

    copyXmlToBinary (root, destData);
}

void ZorTaveloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto document = StateDocument::read (data, sizeInBytes);

    // A rejected document or another root tag leaves every parameter as it was; the tag is
    // compared ignoring case.
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (presetTag))
        return;

    for (const auto* element : document->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (parameterTag))
            continue;

        const int index = findParameterIndex (element->getStringAttribute ("ID"));
        // Unknown IDs are skipped; when an ID repeats, the last element wins because each setValue
        // overwrites.
        if (index < 0)
            continue;

        // Values are applied as saved, also outside 0..1; only what no float can hold is refused.
        const double value = NumberReader::readDouble (element->getStringAttribute ("ValueFloat"));
        // A saved value of 1.5 is applied as is; 1e40 exceeds FLT_MAX and is skipped, leaving that
        // parameter unchanged.
        if (std::isfinite (value) && std::abs (value) <= static_cast<double> (FLT_MAX))
            parameters[static_cast<size_t> (index)]->setValue (static_cast<float> (value));
    }

    // Runs after every element is applied, so the host hears each parameter once.
    notifyHostOfAllParameters();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Host entry point; the caller owns the returned processor.
    return new ZorTaveloAudioProcessor();
}
