#include "FuzzerSupport.h"
#include "plugin/ZorTaveloAudioProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes as a host's saved state: the plug-in must neither crash, hang nor leak, and must produce
// finite audio afterwards.
namespace
{
constexpr int blockSize = 256;

// Made on the first input, after libFuzzer's signal handlers (see FuzzerSupport.h); destroyed at exit
// before the framework shuts down, which was started first.
ZorTaveloAudioProcessor& preparedProcessor()
{
    static ZorTaveloAudioProcessor instance;
    static const bool prepared = (instance.prepareToPlay (48000.0, blockSize), true);
    juce::ignoreUnused (prepared);
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto* processor = &preparedProcessor();
    fuzz::failOnMarker (data, size);
    processor->setCurrentProgram (0);
    processor->setStateInformation (data, static_cast<int> (juce::jmin<std::size_t> (size, 1u << 30)));
    processor->getEngine()->setMasterActive (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        buffer.setSample (0, i, 0.5f * std::sin (0.1f * float (i)));
        buffer.setSample (1, i, 0.5f * std::cos (0.1f * float (i)));
    }

    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                std::abort();

    return 0;
}
