// The knob panel's controls against the settings record: each knob and switch drives its own field of
// the engine's settings and no other, a knob's Alt double-click returns it to its default, and a record
// shown on the panel sets every control without being written back.

#include "editor/ZorTaveloAudioProcessorEditor.h"
#include "support/MouseEvents.h"
#include "support/OpenEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using test::OpenEditor;

// A knob, the name it must carry, the field of the settings record it shows and drives, and a value of
// its range away from the default.
struct KnobCase
{
    juce::String name;
    MetalKnob* knob;
    std::function<float&(EQSettings&)> field;
    double value;
};

std::vector<KnobCase> knobCases (EQKnobPanel& panel)
{
    std::vector<KnobCase> cases {
        { "knHiPass", panel.hiPassKnob.get(), [] (EQSettings& s) -> float& { return s.hiPassFrequency; },
          250.0 },
        { "knLoPass", panel.loPassKnob.get(), [] (EQSettings& s) -> float& { return s.loPassFrequency; },
          6000.0 },
        { "knOutLevel", panel.outLevelKnob.get(), [] (EQSettings& s) -> float& { return s.masterGain; },
          -3.5 },
    };
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        const auto number = juce::String (b + 1);
        auto& band = panel.bands[b];
        cases.push_back ({ "knFrequency_b" + number, band.frequencyKnob.get(),
                           [b] (EQSettings& s) -> float& { return s.bands[b].frequency; },
                           500.0 + 1000.0 * b });
        cases.push_back ({ "knGain_b" + number, band.gainKnob.get(),
                           [b] (EQSettings& s) -> float& { return s.bands[b].gain; }, -6.5 + 3.0 * b });
        cases.push_back ({ "knQ_b" + number, band.qKnob.get(),
                           [b] (EQSettings& s) -> float& { return s.bands[b].q; }, 0.5 + b });
    }
    return cases;
}

TEST (KnobPanelControls, EachKnobDrivesOnlyItsOwnFieldAndResetsToItsDefault)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.screen().knobPanel;
    auto& engine = *processor.getEngine();

    for (const auto& c : knobCases (panel))
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.knob, nullptr);
        EXPECT_EQ (c.knob->getName(), c.name);
        auto defaults = defaultSettings;
        EXPECT_EQ (c.knob->getDoubleClickReturnValue(), static_cast<double> (c.field (defaults)));

        auto expected = engine.getSettings();
        c.knob->setValue (c.value, juce::sendNotificationSync);
        auto actual = engine.getSettings();
        EXPECT_NEAR (c.field (actual), c.value, 1.0e-4);
        c.field (expected) = c.field (actual);
        EXPECT_TRUE (haveSameBytes (actual, expected)) << "another field changed as well";
    }
}

TEST (KnobPanelControls, EachSwitchTogglesOnlyItsOwnField)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.screen().knobPanel;
    auto& engine = *processor.getEngine();

    struct SwitchCase
    {
        juce::String name;
        SquareButton* button;
        std::function<Switch32&(EQSettings&)> field;
    };
    std::vector<SwitchCase> cases { { "master", panel.masterButton.get(),
                                      [] (EQSettings& s) -> Switch32& { return s.masterActive; } } };
    for (int b = 0; b < EQEngine::numBands; ++b)
        cases.push_back ({ "band " + juce::String (b + 1), panel.bands[b].activeButton.get(),
                           [b] (EQSettings& s) -> Switch32& { return s.bands[b].active; } });

    for (const auto& c : cases)
        for (const bool on : { true, false })
        {
            SCOPED_TRACE (c.name + (on ? " on" : " off"));
            auto expected = engine.getSettings();
            c.button->mouseUp (test::mouseEvent (*c.button, { 5, 5 }));
            EXPECT_EQ (c.button->state, on ? 1 : 0);
            c.field (expected) = on;
            EXPECT_TRUE (haveSameBytes (engine.getSettings(), expected));
        }
}

TEST (KnobPanelControls, ShowsEveryFieldOfARecordWithoutWritingItBack)
{
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.screen().knobPanel;
    auto& engine = *processor.getEngine();
    const auto before = engine.getSettings();

    auto record = defaultSettings;
    const auto cases = knobCases (panel);
    for (const auto& c : cases)
        c.field (record) = static_cast<float> (c.value);
    const int types[] = { FilterType::highPass, FilterType::peak, FilterType::bandPass,
                          FilterType::lowShelf };
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        record.bands[b].active = b % 2 == 0;
        record.bands[b].type = types[b];
    }
    record.masterActive = true;
    record.preampType = 3;

    panel.updateControls (record);

    for (const auto& c : cases)
        EXPECT_NEAR (c.knob->getValue(), c.value, 1.0e-4) << c.name;
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        SCOPED_TRACE (b);
        const auto& button = *panel.bands[b].activeButton;
        EXPECT_EQ (button.state, b % 2 == 0 ? 1 : 0);
        EXPECT_EQ (button.offText, EQEngine::getFilterTypeName (types[b]));
        EXPECT_EQ (button.onText, EQEngine::getFilterTypeName (types[b]));
    }
    EXPECT_EQ (panel.masterButton->state, 1);
    EXPECT_EQ (panel.preampSelector->getSelectedId(), 4);
    EXPECT_TRUE (haveSameBytes (engine.getSettings(), before));
}
} // namespace
