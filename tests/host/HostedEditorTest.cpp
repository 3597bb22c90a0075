// The built plug-in's editor, hosted through the framework's VST3 and LV2 formats in a window on the X
// display and used with real mouse input (xdotool, through the X server): what the host hears of each
// edit, and whether the host's values are the plug-in's own.
#include "host/BuiltPlugin.h"
#include "host/WindowUnder.h"
#include "support/FreshHome.h"
#include "support/HostListener.h"
#include "support/MessageLoop.h"
#include "support/SignalHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// While the user edits, the host's blocks come as seldom as with large buffers (2048 samples at 44.1 kHz),
// so that the host's UI idles several times between two blocks.
constexpr int blockIntervalMilliseconds = 46;

// The editor's layout at its normal size (a fresh settings file): the EQ display above the knob panel.
constexpr int editorWidth = 800, editorHeight = 580, displayHeight = 300;
const juce::Point<int> windowOrigin { 40, 30 };

// Places on the editor, in its own pixels.
const juce::Point<int> band1Switch { 95 + 35, displayHeight + 225 + 15 };
const juce::Point<int> band1GainKnob { 95 + 35, displayHeight + 75 + 25 }; // the dial above its text box
const juce::Point<int> masterSwitch { 610 + 30, displayHeight + 225 + 15 };

// The display's axes: ten octaves from 20 Hz across the width, +24 dB at the top to -24 dB at the bottom.
double frequencyAt (int x)
{
    return 20.0 * std::pow (2.0, 10.0 * x / editorWidth);
}

double gainAt (int y)
{
    return 24.0 - 48.0 * y / displayHeight;
}

// Where a band's dot is drawn: the pixel its frequency and gain fall in.
juce::Point<int> dotOf (double frequency, double gain)
{
    return { static_cast<int> (editorWidth * std::log2 (frequency / 20.0) / 10.0),
             static_cast<int> (displayHeight * (24.0 - gain) / 48.0) };
}

const juce::Point<int> band2Dot = dotOf (1000.0, 0.0);
const juce::Point<int> band2Dragged = band2Dot + juce::Point<int> (40, -50);
const juce::Point<int> band3Dot = dotOf (4200.0, 0.0);

// A knob turns through its whole range over 250 pixels of vertical drag (the framework's default), in
// 0.1 dB steps for a band's gain.
constexpr int knobDragPixels = 40;
constexpr double knobGainStep = 0.1;
const double draggedKnobGain =
    std::round ((-24.0 + (0.5 + knobDragPixels / 250.0) * 48.0) / knobGainStep) * knobGainStep;

// One notch of the wheel, as the framework reads an X wheel button.
constexpr double wheelNotch = 50.0 / 256.0;

// A parameter's value in its real units for the plug-in's normalised value (the VST3's host value), as
// the plug-in documents its ranges: hertz, decibels, Q, 1 and 0 for a switch, a type's code, a preamp's
// row.
double realValue (const juce::String& name, float normalised)
{
    const double v = normalised;
    if (name.endsWith ("Freq"))
        return 20.0 + 19980.0 * v;
    if (name == "Gain")
        return -12.0 + 24.0 * v;
    if (name.endsWith ("Gain"))
        return -24.0 + 48.0 * v;
    if (name.endsWith (" Q"))
        return 0.1 + 9.9 * v;
    if (name.endsWith ("Active"))
        return v > 0.0 ? 1.0 : 0.0;
    if (name.endsWith ("Type") && name.startsWith ("Band"))
        return std::trunc (2.0 * v);
    return std::trunc (8.0 * v);
}

// The same for the framework's LV2 host, which spreads each control port's range (in real units)
// linearly over 0 to 1: the type ports run from Peak (0) to the band's shelf, the preamp's from row 0 to 7.
double lv2RealValue (const juce::String& name, float normalised)
{
    const double v = normalised;
    if (name == "Band 1 Type")
        return std::round (v);
    if (name == "Band 4 Type")
        return std::round (2.0 * v);
    if (name == "Preamp Type")
        return std::round (7.0 * v);
    return realValue (name, normalised);
}

// Whether two sets of values in real units agree, to the rounding of single-precision host values.
bool sameValues (const std::map<juce::String, double>& a, const std::map<juce::String, double>& b)
{
    return a.size() == b.size() && std::all_of (a.begin(), a.end(),
                                                [&b] (const auto& entry)
                                                {
                                                    const auto other = b.find (entry.first);
                                                    return other != b.end() &&
                                                           std::abs (other->second - entry.second) <=
                                                               1.0e-5 * (1.0 + std::abs (entry.second));
                                                });
}

enum class Input
{
    click,
    doubleClick,
    drag,
    wheelUp
};

struct Expected
{
    const char* parameter;
    double real;
    double tolerance; // the rounding of the host's single-precision value
};

struct Edit
{
    const char* what;
    Input input;
    juce::Point<int> at, to; // `to` for a drag only
    std::vector<Expected> expected;
    // A peak band (1 to 4) that the edit leaves the only one colouring the sound, or 0.
    int soundingBand = 0;
};

constexpr double hertzTolerance = 2.0e-3, decibelTolerance = 1.0e-5, qTolerance = 1.0e-5;

// What a user does, in order, and every value it changes (any other value must stay as it was).
const std::vector<Edit>& edits()
{
    static const std::vector<Edit> list {
        { "a click on band 1's switch", Input::click, band1Switch, {}, { { "Band 1 Active", 1.0, 0.0 } } },
        { "a drag up on band 1's gain knob",
          Input::drag,
          band1GainKnob,
          band1GainKnob - juce::Point<int> (0, knobDragPixels),
          { { "Band 1 Gain", draggedKnobGain, decibelTolerance } } },
        { "a double click on band 1's gain knob",
          Input::doubleClick,
          band1GainKnob,
          {},
          { { "Band 1 Gain", 0.0, decibelTolerance } } },
        { "a drag of band 2's dot",
          Input::drag,
          band2Dot,
          band2Dragged,
          { { "Active", 1.0, 0.0 },
            { "Band 2 Gain", gainAt (band2Dragged.y), decibelTolerance },
            { "Band 2 Freq", frequencyAt (band2Dragged.x), hertzTolerance },
            { "Band 2 Active", 1.0, 0.0 } },
          2 },
        { "the wheel turned up over band 3's dot",
          Input::wheelUp,
          band3Dot,
          {},
          { { "Band 3 Q", 1.0 + wheelNotch, qTolerance } } },
        { "a double click on band 2's dot",
          Input::doubleClick,
          band2Dragged,
          {},
          { { "Band 2 Gain", 0.0, decibelTolerance },
            { "Band 2 Freq", 1000.0, hertzTolerance },
            { "Band 2 Active", 0.0, 0.0 },
            { "Band 2 Q", 1.0, qTolerance } } },
        { "a click on the EQ's switch", Input::click, masterSwitch, {}, { { "Active", 0.0, 0.0 } } },
    };
    return list;
}

// xdotool's commands for an input at screen positions; each ends with the button released.
juce::StringArray xdotoolCommands (Input input, juce::Point<int> at, juce::Point<int> to)
{
    const auto moveTo = [] (juce::Point<int> p) {
        return juce::StringArray { "mousemove", juce::String (p.x), juce::String (p.y) };
    };

    juce::StringArray commands { "xdotool" };
    commands.addArray (moveTo (at));
    switch (input)
    {
        case Input::click:
            commands.addArray ({ "click", "1" });
            break;
        case Input::doubleClick:
            commands.addArray ({ "click", "--repeat", "2", "--delay", "80", "1" });
            break;
        case Input::wheelUp:
            commands.addArray ({ "click", "4" });
            break;
        case Input::drag:
        {
            // In small steps, as a hand moves: the first step still lies on what it grabs.
            constexpr int steps = 10;
            commands.addArray ({ "mousedown", "1" });
            for (int step = 1; step <= steps; ++step)
                commands.addArray (moveTo (at + (to - at) * step / steps));
            commands.addArray ({ "mouseup", "1" });
            break;
        }
    }
    return commands;
}

bool runToCompletion (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command, 0) && process.waitForProcessToFinish (-1) && process.getExitCode() == 0;
}

struct HostedFormat
{
    test::Bundle bundle;
    // Whether the host hears edits inside gestures (the LV2 through the UI's touch feature).
    bool carriesGestures;
    // How deep inside the host's window the plug-in's own window lies: the VST3 host embeds it in one
    // window of its own; the LV2 host embeds a window of its own that holds the plug-in's.
    int pluginWindowDepth;
};

class HostedEditor : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display to show the editor in (run under xvfb-run)";
        ASSERT_TRUE (runToCompletion ({ "xdotool", "version" })) << "needs xdotool to move the mouse";

        formats.addDefaultFormats();
        const auto description = test::findBuiltPlugin (formats, GetParam().bundle);
        ASSERT_TRUE (description.has_value());
        juce::String error;
        instance = formats.createPluginInstance (*description, sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
        for (auto* parameter : instance->getParameters())
            byName[parameter->getName (64)] = parameter;
        audio.setSize (instance->getTotalNumOutputChannels(), blockSize);
        listener = std::make_unique<test::HostListener> (*instance);
    }

    void TearDown() override
    {
        listener.reset();
        editor.reset();
        if (instance != nullptr)
            instance->releaseResources();
    }

    // Shows the editor in a window of its own at windowOrigin, and waits until the plug-in's own window
    // lies under the editor's controls, mapped and ready for the mouse.
    bool showEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return false;
        editor->setTopLeftPosition (windowOrigin);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The framework's LV2 host on Linux embeds the plug-in's window in a desktop window of its own
        // that it never sizes (it stays 1 by 1 pixel, hiding the plug-in); give it the editor's size.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* other = juce::Desktop::getInstance().getComponent (i);
                other != editor.get() && other->getWidth() <= 1)
                other->setSize (editor->getWidth(), editor->getHeight());

        auto* peer = editor->getPeer();
        return peer != nullptr &&
               test::pumpUntil (
                   [&] {
                       return test::depthOfWindowUnder (*peer, windowOrigin + band1Switch) ==
                              GetParam().pluginWindowDepth;
                   });
    }

    // The host runs audio all along: the framework's LV2 host hears the plug-in's values after a block.
    void processBlock()
    {
        audio.clear();
        juce::MidiBuffer midi;
        instance->processBlock (audio, midi);
    }

    // The host's values in real units.
    std::map<juce::String, double> hostValues() const
    {
        std::map<juce::String, double> values;
        for (const auto& [name, parameter] : byName)
            if (name != "Bypass")
                values[name] = hostReal (name, parameter->getValue());
        return values;
    }

    double hostReal (const juce::String& name, float value) const
    {
        return juce::String (GetParam().bundle.formatName) == "LV2" ? lv2RealValue (name, value)
                                                                    : realValue (name, value);
    }

    // The plug-in's own values, which its engine follows: the normalised values in its saved state, inside
    // the host's state of it (XML for VST3, quoted base64 text for LV2).
    std::map<juce::String, double> pluginValues() const
    {
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        juce::MemoryBlock pluginState;
        if (juce::String (GetParam().bundle.formatName) == "VST3")
        {
            if (const auto head = juce::AudioProcessor::getXmlFromBinary (
                    hostState.getData(), static_cast<int> (hostState.getSize())))
                if (const auto* part = head->getFirstChildElement())
                    pluginState.fromBase64Encoding (part->getAllSubText());
        }
        else
        {
            const auto encoded = hostState.toString()
                                     .fromFirstOccurrenceOf ("StateString>", false, false)
                                     .fromFirstOccurrenceOf ("\"", false, false)
                                     .upToFirstOccurrenceOf ("\"", false, false);
            pluginState.fromBase64Encoding (encoded);
        }

        std::map<juce::String, double> values;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (
                pluginState.getData(), static_cast<int> (pluginState.getSize())))
            for (const auto* element : xml->getChildIterator())
                values[element->getAllSubText()] =
                    realValue (element->getAllSubText(),
                               static_cast<float> (element->getDoubleAttribute ("ValueFloat")));
        return values;
    }

    bool holds (const Expected& expected) const
    {
        const auto name = juce::String (expected.parameter);
        return std::abs (hostReal (name, byName.at (name)->getValue()) - expected.real) <= expected.tolerance;
    }

    // Whether the host has heard all of the edit: every expected value, and with gestures, a gesture of
    // each of its parameters opened and every gesture closed again.
    bool heardAll (const Edit& edit, size_t firstEvent) const
    {
        for (const auto& expected : edit.expected)
        {
            if (! holds (expected))
                return false;
            if (GetParam().carriesGestures && gesturesWithValues (expected.parameter, firstEvent) < 1)
                return false;
        }
        return ! GetParam().carriesGestures || listener->everyValueInAGesture();
    }

    // The gestures of a parameter since an event that held at least one of its values.
    int gesturesWithValues (const juce::String& name, size_t firstEvent) const
    {
        using Event = test::HostListener::Event;
        const int index = byName.at (name)->getParameterIndex();
        int count = 0;
        bool open = false, counted = false;
        for (auto i = firstEvent; i < listener->events.size(); ++i)
        {
            const auto& event = listener->events[i];
            if (event.index != index)
                continue;
            if (event.kind == Event::begin)
                counted = false;
            else if (event.kind == Event::value && open && ! counted)
            {
                ++count;
                counted = true;
            }
            open = event.kind == Event::begin || (open && event.kind == Event::value);
        }
        return count;
    }

    // The engine sounds the band as the host holds it: a sine at the band's frequency comes out raised by
    // the band's gain (a peak's gain at its centre).
    void expectEngineSounds (int band)
    {
        const auto prefix = "Band " + juce::String (band);
        const auto value = [this, &prefix] (const char* what)
        {
            const auto name = prefix + what;
            return hostReal (name, byName.at (name)->getValue());
        };
        const double frequency = value (" Freq"), gain = value (" Gain");
        constexpr float amplitude = 0.5f;
        const int length = static_cast<int> (sampleRate);
        auto buffer =
            test::makeSine (frequency, sampleRate, length, instance->getTotalNumOutputChannels(), amplitude);
        test::processInBlocks (*instance, buffer, blockSize);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            EXPECT_NEAR (test::toDecibels (test::measureAmplitude (buffer, channel, frequency, sampleRate,
                                                                   length / 2, length) /
                                           amplitude),
                         gain, 0.05)
                << "channel " << channel << " at " << frequency << " Hz";
    }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<test::HostListener> listener;
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    juce::AudioBuffer<float> audio;
    // HOME points at an empty folder meanwhile: the editor opens at its normal size, whatever the user
    // chose.
    test::FreshHome freshHome;
};

TEST_P (HostedEditor, EveryEditReachesTheHostInsideAGestureWithThePluginsValue)
{
    ASSERT_TRUE (showEditor()) << "the plug-in's window never came up under the mouse";
    ASSERT_EQ (editor->getWidth(), editorWidth) << "the editor opened at another size than its normal one";
    ASSERT_EQ (editor->getHeight(), editorHeight);

    // The host starts from the plug-in's values (an LV2 host hears them with the first blocks).
    ASSERT_TRUE (test::pumpUntil (
        [&]
        {
            processBlock();
            return sameValues (hostValues(), pluginValues());
        }))
        << "the host never held the plug-in's values";

    for (const auto& edit : edits())
    {
        SCOPED_TRACE (edit.what);
        const auto before = hostValues();
        const auto firstEvent = listener->events.size();

        ASSERT_TRUE (
            runToCompletion (xdotoolCommands (edit.input, windowOrigin + edit.at, windowOrigin + edit.to)));
        const bool heard = test::waitUntil (
            [&]
            {
                processBlock();
                return heardAll (edit, firstEvent);
            },
            [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (blockIntervalMilliseconds); });

        for (const auto& expected : edit.expected)
            EXPECT_NEAR (hostReal (expected.parameter, byName.at (expected.parameter)->getValue()),
                         expected.real, expected.tolerance)
                << expected.parameter;
        if (GetParam().carriesGestures)
        {
            EXPECT_TRUE (listener->everyValueInAGesture()) << "a value outside a gesture of its parameter";
            for (const auto& expected : edit.expected)
                EXPECT_EQ (gesturesWithValues (expected.parameter, firstEvent), 1)
                    << expected.parameter << ": one edit, one gesture";
        }
        ASSERT_TRUE (heard);

        // Nothing else moved, and the host holds exactly the plug-in's values.
        const auto after = hostValues();
        for (const auto& [name, value] : after)
        {
            const bool edited =
                std::any_of (edit.expected.begin(), edit.expected.end(),
                             [&name = name] (const Expected& e) { return name == e.parameter; });
            EXPECT_TRUE (edited || value == before.at (name)) << name << " changed";
        }
        EXPECT_TRUE (sameValues (pluginValues(), after)) << "the host does not hold the plug-in's values";
        if (edit.soundingBand > 0)
            expectEngineSounds (edit.soundingBand);
    }
}

std::string formatName (const ::testing::TestParamInfo<HostedFormat>& info)
{
    return info.param.bundle.formatName;
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostedEditor,
                          ::testing::Values (HostedFormat { test::vst3Bundle(), true, 2 },
                                             HostedFormat { test::lv2Bundle(), true, 4 }),
                          formatName);
} // namespace
