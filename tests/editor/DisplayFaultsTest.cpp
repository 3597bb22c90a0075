// The EQ display inside the whole editor: its band menu and hover bubble against the editor's life
// and the mouse leaving for the knob panel.

#include "support/AnalyzerFrames.h"
#include "support/ComponentRendering.h"
#include "support/MessageLoop.h"
#include "support/OpenEditor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
constexpr juce::Point<int> bandTwoDot { 451, 150 }; // 1000 Hz, 0 dB

int openModalComponents()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

class EditorDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        editor.emplace (processor);
    }

    EQCurveEditor& curve() { return *editor->screen().curveEditor; }

    void hoverBandTwo()
    {
        curve().mouseMove (test::mouseEvent (curve(), bandTwoDot));
        ASSERT_EQ (curve().getHoveredBand(), 1);
    }

    ZorTaveloAudioProcessor processor;
    std::optional<test::OpenEditor> editor;
};

// A failed framework assertion (the menu's look-and-feel deleted under it) fails the test.
TEST_F (EditorDisplay, ClosingTheEditorWithTheBandMenuOpenClosesTheMenu)
{
    hoverBandTwo();
    curve().mouseUp (test::mouseEvent (curve(), bandTwoDot, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (openModalComponents(), 1);

    editor.reset();
    EXPECT_TRUE (test::pumpUntil ([] { return openModalComponents() == 0; }));
}

TEST_F (EditorDisplay, TheBubbleGoesWhenTheMouseLeavesForTheKnobPanel)
{
    auto& screen = editor->screen();
    hoverBandTwo();
    const auto bubbleArea = juce::Rectangle<int> (bandTwoDot.x + 10, bandTwoDot.y + 10, 128, 60);
    const auto withBubble = test::render (curve());
    ASSERT_GT (test::countInk (withBubble, bubbleArea), 128 * 60 / 2);

    // Straight down onto the knob panel: the display only hears that the mouse has left.
    curve().mouseExit (test::mouseEvent (curve(), { bandTwoDot.x, screen.displayHeight + 20 }));

    EXPECT_EQ (curve().getHoveredBand(), -1);
    EXPECT_LT (test::countInk (test::render (curve()), bubbleArea), 200) << "only the curve may cross it";
}
} // namespace
