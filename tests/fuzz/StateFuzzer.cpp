// libFuzzer target: any bytes as a host's saved state. The plug-in must neither crash, hang nor leak,
// and must produce finite audio afterwards.
#include "engine/ZorTaveloAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI juce;
    static ZorTaveloAudioProcessor processor;
    static const bool prepared = []
    {
        processor.prepareToPlay (48000.0, 256);
        return true;
    }();
    juce::ignoreUnused (prepared);

    processor.setCurrentProgram (0);
    processor.setStateInformation (data, static_cast<int> (juce::jmin<std::size_t> (size, 1u << 30)));
    processor.getEngine()->setMasterActive (true);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, std::sin (0.1f * float (i)) * 0.5f);
        buffer.setSample (1, i, std::cos (0.1f * float (i)) * 0.5f);
    }

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                std::abort();

    return 0;
}
