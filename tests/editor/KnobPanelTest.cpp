// The knob panel's controls against the settings record: each knob and switch drives its own field of
// the engine's settings and no other, a knob's Alt double-click returns it to its default, and a record
// shown on the panel sets every control without being written back.

#include "editor/ZorTaveloAudioProcessorEditor.h"
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/HostListener.h"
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
    // Returns a reference, so the same accessor reads a field from an engine snapshot and also
    // writes it into an expected copy or a record.
    std::function<float&(EQSettings&)> field;
    // Kept away from the default so that both a set and an Alt double-click reset visibly change
    // the field.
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
        // Knob names count bands from 1, while the bands array and the settings index from 0.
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
        // Copied because the field accessor takes a non-const record.
        auto defaults = defaultSettings;
        // The double-click return value must equal the record's default, since that is what an Alt
        // double-click restores.
        EXPECT_EQ (c.knob->getDoubleClickReturnValue(), static_cast<double> (c.field (defaults)));

        // Taken before the change, so every other field keeps its earlier value.
        auto expected = engine.getSettings();
        // A synchronous notification lets the knob's listener write the engine before the next
        // snapshot is read.
        c.knob->setValue (c.value, juce::sendNotificationSync);
        auto actual = engine.getSettings();
        // The field is a float and the case value a double, hence the tolerance rather than
        // equality.
        EXPECT_NEAR (c.field (actual), c.value, 1.0e-4);
        // Copying the one changed field into the expected record leaves no allowed difference, so
        // any other field that moved fails the byte comparison.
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

    // Each switch is clicked twice and must read 1 after the first click, so every switch has to
    // start off. The second click leaves it off again for the next case.
    for (const auto& c : cases)
        for (const bool on : { true, false })
        {
            SCOPED_TRACE (c.name + (on ? " on" : " off"));
            auto expected = engine.getSettings();
            // A mouse-up alone toggles the button. The point (5, 5) lies inside it.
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

    // Starting from the defaults means fields not set below keep their default values.
    auto record = defaultSettings;
    const auto cases = knobCases (panel);
    for (const auto& c : cases)
        c.field (record) = static_cast<float> (c.value);
    const int types[] = { FilterType::highPass, FilterType::peak, FilterType::bandPass,
                          FilterType::lowShelf };
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        // Only even indices are on: the first and third bands.
        record.bands[b].active = b % 2 == 0;
        // Indexing types by band means numBands can be at most four here.
        record.bands[b].type = types[b];
    }
    record.masterActive = true;
    // Preamp type 3 is expected back as selector id 4 below, since the ids run one above the
    // types.
    record.preampType = 3;

    panel.updateControls (record);

    for (const auto& c : cases)
        EXPECT_NEAR (c.knob->getValue(), c.value, 1.0e-4) << c.name;
    for (int b = 0; b < EQEngine::numBands; ++b)
    {
        SCOPED_TRACE (b);
        const auto& button = *panel.bands[b].activeButton;
        EXPECT_EQ (button.state, b % 2 == 0 ? 1 : 0);
        // Both labels carry the type name, so the button names its filter type whether on or off.
        EXPECT_EQ (button.offText, EQEngine::getFilterTypeName (types[b]));
        EXPECT_EQ (button.onText, EQEngine::getFilterTypeName (types[b]));
    }
    EXPECT_EQ (panel.masterButton->state, 1);
    EXPECT_EQ (panel.preampSelector->getSelectedId(), 4);
    // Compared against the snapshot from before updateControls, so any write-back from a control's
    // listener shows as a byte difference.
    EXPECT_TRUE (haveSameBytes (engine.getSettings(), before));
}
} // namespace

namespace
{
// Every edit made on the panel reaches the host inside a gesture of its own parameter (begin, values,
// end), and the engine then holds exactly the real value of the host's value.
TEST (KnobPanelControls, EveryEditReachesTheHostAsAGesture)
{
    namespace index = ParameterIndex;
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& panel = *open.screen().knobPanel;
    // Gives the panel a size before the edits read each knob's width and height for their centre
    // points.
    panel.setBounds (0, 0, 800, 260);

    // Converts each host parameter's normalised value to its real value and compares it exactly
    // with the engine's field of the same index.
    const auto engineMatchesHost = [&processor]
    {
        const auto settings = processor.getEngine()->getSettings();
        for (int i = 0; i < index::count; ++i)
            if (realParameterValue (settings, i) !=
                realFromNormalised (i, processor.parameters[static_cast<size_t> (i)]->getValue()))
                return false;
        return true;
    };

    struct Edit
    {
        juce::String what;
        std::function<void()> make;
    };
    std::vector<Edit> edits;
    for (const auto& c : knobCases (panel))
    {
        // Each edit starts from a value inside the knob's range, away from its default.
        auto* knob = c.knob;
        const auto value = c.value;
        // Computed once while the edits are built and captured by value, so every run of an edit
        // uses this centre.
        const juce::Point<int> centre { knob->getWidth() / 2, knob->getHeight() / 2 };
        edits.push_back ({ c.name + " dragged", [knob, value, centre]
                           {
                               // Sets the starting value without a notification, so that no change
                               // reaches the host before the drag gesture begins.
                               knob->setValue (value, juce::dontSendNotification);
                               const auto down = test::mouseEvent (*knob, centre);
                               knob->mouseDown (down);
                               // Moves upward in three steps to 40 pixels above the centre, where
                               // the mouse-up then lands.
                               for (const int dy : { -10, -25, -40 })
                                   knob->mouseDrag (
                                       down.withNewPosition (centre.translated (0, dy).toFloat()));
                               knob->mouseUp (down.withNewPosition (centre.translated (0, -40).toFloat()));
                           } });
        edits.push_back ({ c.name + " wheel", [knob, value, centre]
                           {
                               knob->setValue (value, juce::dontSendNotification);
                               // A vertical wheel delta of 0.5 with no reversal, smoothing or
                               // inertia flags.
                               knob->mouseWheelMove (test::mouseEvent (*knob, centre),
                                                     { 0.0f, 0.5f, false, false, false });
                           } });
        edits.push_back ({ c.name + " Alt double-click", [knob, value, centre]
                           {
                               knob->setValue (value, juce::dontSendNotification);
                               // Alt with a click count of 2 returns the knob from its non-default
                               // start to the default, so this edit still produces a change.
                               knob->mouseDoubleClick (
                                   test::mouseEvent (*knob, centre, juce::ModifierKeys::altModifier, 2));
                           } });
    }
    // The master switch and the third band's switch.
    for (auto* button : { panel.masterButton.get(), panel.bands[2].activeButton.get() })
        edits.push_back ({ "switch " + button->getName(), [button] {
                              button->mouseUp (test::mouseEvent (*button, { 5, 5 }));
                          } });
    // Id 4 differs from what the selector starts with only if the preamp default is not type 3;
    // the non-empty check below depends on that.
    edits.push_back ({ "preamp selector",
                       [&panel] { panel.preampSelector->setSelectedId (4, juce::sendNotificationSync); } });

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.what);
        // Built fresh for each edit, so the recorded changes and gestures belong to that edit
        // alone.
        test::HostListener host (processor);
        edit.make();
        EXPECT_FALSE (host.changes.empty());
        EXPECT_TRUE (host.everyValueInAGesture());
        // Checked after the gesture ends, so every parameter, not only the edited one, must agree
        // between engine and host.
        EXPECT_TRUE (engineMatchesHost());
    }
}
} // namespace
