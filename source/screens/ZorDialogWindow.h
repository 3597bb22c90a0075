#pragma once

#include "platform/AsyncCheckUpdate.h"
#include "screens/Overlay.h"
#include "widgets/OneShotTimer.h"
#include "widgets/SquareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The program's small message box, drawn inside the editor: a 400 x 160 rounded panel with a title
// bar, a one-line message, OK and optionally Cancel. It fades in centred over its parent, can be
// dragged by its background and closes with OK, Cancel, a plain Escape or, in mode 1, by itself.
// Closing never calls onResult.
//
// Modes of show(): 0 and 2 OK only; 1 OK only and closes itself after two seconds; 3 a question with
// OK and Cancel. Message thread only.
class ZorDialogWindow : public Overlay
{
public:
    ZorDialogWindow();

    // A second show while visible replaces title, message and mode in place.
    void show (int mode, const juce::String& newTitle, const juce::String& newMessage);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    std::function<void (bool ok)> onResult; // true after OK, false after Cancel

private:
    void placeButtons (int mode);

    std::unique_ptr<SquareButton> okButton, cancelButton;
    juce::String title, message;
    juce::Colour backgroundColour;
    juce::ComponentDragger dragger;

    // The two-second close of mode 1; a later show() stops it, so it only closes the showing that started it.
    OneShotTimer selfClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorDialogWindow)
};

// Starts a manual check whose outcome is shown in dialog and hands it to the caller, who keeps it while
// the dialog may show the outcome; deleting it stops the check (see AsyncCheckUpdate). If the dialog is gone
// when the answer arrives, the answer is dropped. Message thread only.
[[nodiscard]] std::unique_ptr<AsyncCheckUpdate>
startUpdateCheck (ZorDialogWindow& dialog, const juce::String& siteRoot = MakerSite::root());
