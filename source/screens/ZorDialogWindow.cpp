/*
 * Implements the message box. The constructor wires OK and Cancel to close the panel and then
 * report through onResult. show() sets the text, lays out the buttons for the mode, arms or stops
 * the self-close timer and fades the panel in, centred. paint draws the panel from the stored
 * title, message and colour. startUpdateCheck ties a version check to a dialog through a
 * SafePointer and hands the running check back to the caller.
 */
#include "screens/ZorDialogWindow.h"

namespace
{
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 30;
constexpr int dialogFadeMs = 150; // quicker than the full-screen overlays
constexpr int selfCloseMilliseconds = 2000;
} // namespace

ZorDialogWindow::ZorDialogWindow()
    : Overlay (Escape::closes, dialogFadeMs)
    , okButton (std::make_unique<SquareButton> ("OK", 1))
    , cancelButton (std::make_unique<SquareButton> ("Cancel", 1))
{
    setSize (400, 160);

    // Closing before onResult lets the callback show the dialog again without that new showing
    // being faded out afterwards.
    okButton->onMouseUp = [this] (const juce::MouseEvent&)
    {
        close();
        if (onResult)
            onResult (true);
    };
    addAndMakeVisible (*okButton);

    cancelButton->onMouseUp = [this] (const juce::MouseEvent&)
    {
        close();
        if (onResult)
            onResult (false);
    };
    // Cancel gets its mode-3 place here while hidden; OK is placed only by show().
    cancelButton->setBounds (getWidth() - 160, getHeight() - 40, buttonWidth, buttonHeight);
    addChildComponent (*cancelButton);
}

void ZorDialogWindow::show (int mode, const juce::String& newTitle, const juce::String& newMessage)
{
    title = newTitle;
    message = newMessage;
    backgroundColour = juce::Colour (0xFA202020);

    placeButtons (mode);

    if (mode == 1)
        selfClose.start (selfCloseMilliseconds, [this] { close(); });
    else
        selfClose.stop();

    repaint();
    // Centred at its current size, so a dialog that was dragged away returns to the centre on
    // every show().
    centreWithSize (getWidth(), getHeight());
    fadeInOnTop (*this);
}

void ZorDialogWindow::placeButtons (int mode)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Modes outside 0 .. 3 leave both buttons where the last showing put them.
    if (mode >= 0 && mode <= 2)
    {
        okButton->setBounds ((w - buttonWidth) / 2, h - 40, buttonWidth, buttonHeight);
        cancelButton->setVisible (false);
    }
    else if (mode == 3)
    {
        okButton->setBounds (40, h - 40, buttonWidth, buttonHeight);
        cancelButton->setBounds (w - 160, h - 40, buttonWidth, buttonHeight);
        cancelButton->setVisible (true);
    }
}

void ZorDialogWindow::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), 5.0f);

    g.setColour (juce::Colour (0xFFA0A0A0));
    g.fillRoundedRectangle (2.0f, 2.0f, static_cast<float> (w) - 4.0f, 30.0f, 5.0f);

    g.setColour (juce::Colour (0xFFFAFAFA));
    g.setFont (22.0f);
    g.drawText (title, 6, 4, w - 12, 30, juce::Justification::centredLeft, true);
    // Ten pixels from either side, so that the ellipsis of a long message stays inside the window.
    g.setFont (16.0f);
    // In the 160-pixel panel the message band runs from y 40 to 120, just above the buttons at 120
    // .. 150.
    g.drawText (message, 10, 40, w - 20, 80, juce::Justification::centredLeft, true);
}

void ZorDialogWindow::mouseDown (const juce::MouseEvent& e)
{
    // Raising and focusing on a click lets a plain Escape reach the dialog; the dragger then
    // records where the drag began.
    e.eventComponent->toFront (true);
    dragger.startDraggingComponent (this, e);
}

void ZorDialogWindow::mouseDrag (const juce::MouseEvent& e)
{
    // No constrainer is passed, so the panel can be dragged partly out of its parent.
    dragger.dragComponent (this, e, nullptr);
}

std::unique_ptr<AsyncCheckUpdate> startUpdateCheck (ZorDialogWindow& dialog, const juce::String& siteRoot)
{
    auto checker = std::make_unique<AsyncCheckUpdate> (siteRoot);

    checker->onFinished =
        [safeDialog = juce::Component::SafePointer<ZorDialogWindow> (&dialog)] (int, juce::String message)
    {
        // The SafePointer becomes null once the dialog is deleted, so a late answer is ignored
        // instead of being shown on a window that no longer exists.
        if (safeDialog != nullptr)
            safeDialog->show (0, "Version check", message);
    };

    checker->start();
    return checker;
}
