/*
 * Checks the dialog's placement, buttons, keys, self-closing and rendering by driving it inside an
 * 800×580 parent component. show(mode, title, message) centres the dialog and lays out its buttons
 * for the mode. OK and Cancel close it and then report through onResult, which the fixture records
 * together with whether the dialog was still visible at that moment. Mode 1 also closes itself
 * after about two seconds, checked by pumping the message loop for set times.
 */
#include "screens/ScreenTestSupport.h"
#include "screens/ZorDialogWindow.h"
#include "support/ComponentRendering.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class DialogWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setSize (800, 580);
        editor.addChildComponent (dialog);
        // Recording visibility inside the callback shows whether the dialog was already hidden
        // when it reported.
        dialog.onResult = [this] (bool ok)
        {
            results.push_back (ok);
            visibleAtResult = dialog.isVisible();
        };
    }

    juce::Component& okButton() { return *test::findChild (dialog, "OK"); }
    juce::Component& cancelButton() { return *test::findChild (dialog, "Cancel"); }

    juce::Component editor;
    ZorDialogWindow dialog;
    std::vector<bool> results;
    bool visibleAtResult = true;
};

TEST_F (DialogWindow, ShowCentresItAndPlacesTheButtonsForTheMode)
{
    // Mode 3 puts OK at x 40 beside Cancel at 240. Modes 0, 1 and 2 centre OK at (400 − 120) / 2 =
    // 140 and hide Cancel, whose bounds stay where they were.
    struct Case
    {
        int mode;
        juce::Point<int> ok;
        bool cancelShown;
    };
    // An unknown mode leaves the buttons where the mode before put them.
    for (const auto& c :
         { Case { 3, { 40, 120 }, true }, Case { 0, { 140, 120 }, false }, Case { 3, { 40, 120 }, true },
           Case { 9, { 40, 120 }, true }, Case { 1, { 140, 120 }, false }, Case { 2, { 140, 120 }, false } })
    {
        SCOPED_TRACE (c.mode);
        dialog.show (c.mode, "Title", "Message");

        EXPECT_TRUE (dialog.isVisible());
        // A 400×160 dialog centred in 800×580 lands at (800 − 400) / 2 = 200 and (580 − 160) / 2 =
        // 210.
        EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (200, 210, 400, 160));
        EXPECT_EQ (okButton().getBounds(), juce::Rectangle<int> (c.ok.x, c.ok.y, 120, 30));
        EXPECT_EQ (cancelButton().isVisible(), c.cancelShown);
        EXPECT_EQ (cancelButton().getBounds(), juce::Rectangle<int> (240, 120, 120, 30));
    }
}

TEST_F (DialogWindow, OkAndCancelCloseFirstThenReport)
{
    dialog.show (3, "Question", "Go on?");
    test::click (okButton());
    EXPECT_FALSE (dialog.isVisible());
    // onResult saw the dialog already hidden.
    EXPECT_FALSE (visibleAtResult);

    dialog.show (3, "Question", "Go on?");
    test::click (cancelButton());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (results, (std::vector<bool> { true, false }));
}

TEST_F (DialogWindow, OnlyAPlainEscapeClosesAndNoKeyIsConsumed)
{
    struct Case
    {
        int modifiers;
        bool closes;
    };
    for (const auto& c : { Case { 0, true }, Case { juce::ModifierKeys::shiftModifier, false },
                           Case { juce::ModifierKeys::ctrlModifier, false },
                           Case { juce::ModifierKeys::altModifier, false } })
    {
        SCOPED_TRACE (c.modifiers);
        dialog.show (0, "Title", "Message");
        // keyPressed returns false even for the Escape that closes the dialog, so every key still
        // reaches the parent.
        EXPECT_FALSE (
            dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, c.modifiers, 0), &dialog));
        EXPECT_EQ (dialog.isVisible(), ! c.closes);
    }

    dialog.show (0, "Title", "Message");
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &dialog));
    EXPECT_TRUE (dialog.isVisible());
    // Return neither closes nor reports, and the Escapes above closed without a result, so results
    // stays empty.
    EXPECT_TRUE (results.empty());
}

TEST_F (DialogWindow, ModeOneClosesItselfAfterTwoSecondsWithoutResult)
{
    // The framework's timers are not exact; the margins allow for that.
    dialog.show (1, "Saved", "Done.");
    test::pumpMessages (1000);
    EXPECT_TRUE (dialog.isVisible());
    test::pumpMessages (1600);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (results.empty());
}

TEST_F (DialogWindow, SelfCloseNeitherReopensAfterOkNorClosesALaterMessage)
{
    dialog.show (1, "Saved", "Done.");
    test::click (okButton());
    // 2300 ms passes the self-close time. OK has already closed the dialog, so the timer must
    // neither show it again nor report a second result.
    test::pumpMessages (2300);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (results, std::vector<bool> { true });

    dialog.show (1, "Saved", "Done.");
    test::pumpMessages (1000);
    // The new message arrives while the first showing's two-second timer is still pending, and the
    // next 1300 ms take time past it.
    dialog.show (0, "Version check", "You're up to date.\nVersion: 1.0.1");
    test::pumpMessages (1300);
    EXPECT_TRUE (dialog.isVisible()) << "the first showing's self-close must not end the second";
}

TEST_F (DialogWindow, DraggingTheBackgroundMovesTheWindow)
{
    dialog.show (0, "Title", "Message");
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    // A drag of (30, 15) from the press moves the window from (200, 210) to (230, 225).
    dialog.mouseDown (test::mouseEvent (dialog, { 50, 60 }, leftButton));
    dialog.mouseDrag (test::mouseEvent (dialog, { 80, 75 }, leftButton));
    EXPECT_EQ (dialog.getPosition(), juce::Point<int> (230, 225));
}

TEST_F (DialogWindow, LongMessageIsOneLineEndingInAWholeEllipsis)
{
    dialog.show (0, "Version check",
                 "A new update is available (version: 1.0.2). Download it now from the web site?");
    const auto image = test::render (dialog);

    // The message's pixels, in the area below the title bar and above the buttons.
    juce::RectangleList<int> text;
    // Rows 34 to 117 lie between the title bar and the buttons at y 120, and any pixel brighter
    // than 0.5 counts as text.
    for (int y = 34; y < 118; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                text.addWithoutMerging ({ x, y, 1, 1 });
    const auto line = text.getBounds();
    ASSERT_FALSE (line.isEmpty());
    EXPECT_LT (line.getHeight(), 20) << "one line";
    EXPECT_LE (line.getRight(), dialog.getWidth() - 8) << "nothing cut off at the right edge";

    // From the right: columns lit only below the middle of the line, in three separate runs (the
    // dots), up to the first column of a letter.
    auto isDotColumn = [&] (int x)
    {
        // A column belongs to the dots only if no text pixel lies above the line's centre row.
        for (int y = line.getY(); y < line.getCentreY(); ++y)
            if (text.containsPoint ({ x, y }))
                return false;
        return true;
    };
    auto dots = 0;
    auto inDot = false;
    // The walk stops at the first column with ink in the upper half of the line, which is a
    // letter. Each change from an unlit to a lit column before that starts one more dot.
    for (int x = line.getRight() - 1; x >= line.getX() && isDotColumn (x); --x)
    {
        const auto lit = text.intersectsRectangle ({ x, line.getY(), 1, line.getHeight() });
        dots += (lit && ! inDot) ? 1 : 0;
        inDot = lit;
    }
    EXPECT_EQ (dots, 3);
}

// The title bar and the body, and the buttons of each mode at their corners.
TEST_F (DialogWindow, Screenshots)
{
    const juce::Colour titleBar { 0xffa0a0a0 }, body { 0xfa202020 }, button { 0xff505570 };

    // In mode 0 OK is centred, so (143, 123) falls on it, while (43, 123), where mode 3 puts OK,
    // shows the body.
    dialog.show (0, "Version check", "A new update is available (version: 1.0.2).");
    auto image = test::render (dialog);
    test::expectPixels (image, { { { 390, 10 }, titleBar, "the title bar" },
                                 { { 395, 155 }, body, "the body" },
                                 { { 143, 123 }, button, "OK" },
                                 { { 43, 123 }, body, "no button left" } });
    EXPECT_TRUE (test::savePng (image, "dialog"));

    // Mode 3 puts OK at x 40 and Cancel at x 240, and each is probed 3 px inside its top left
    // corner.
    dialog.show (3, "Version check",
                 "A new update is available (version: 1.0.2). Download it now from the web site?");
    image = test::render (dialog);
    test::expectPixels (image, { { { 390, 10 }, titleBar, "the title bar" },
                                 { { 5, 150 }, body, "the body" },
                                 { { 43, 123 }, button, "OK" },
                                 { { 243, 123 }, button, "Cancel" } });
    EXPECT_TRUE (test::savePng (image, "dialog_long_message"));
}
} // namespace
