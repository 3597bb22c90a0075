#pragma once

#include "screens/Overlay.h"
#include "screens/ZorHtmlTextEdit.h"
#include "widgets/SquareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The built-in manual: a full-screen overlay showing the help pages compiled into the program, with
// link navigation between them, BACK and CLOSE. Web links open the browser; links to page names load
// that page here. The page view exists only while the help is shown: its text editor listens to every
// mouse event on the desktop, which keeps the framework polling the mouse position. Message thread only.
class ZorInlineHelp : public Overlay
{
public:
    ZorInlineHelp();
    ~ZorInlineHelp() override;

    // Starts over on the first page, with an empty history, and fades the help in. Closing (CLOSE)
    // keeps the history until then and lets the page view go.
    void open();

    // Shows an embedded page (while the help is shown). Unless fromHistory, the name is added to the
    // history, even when there is no such page (the shown page then stays as it was).
    void loadPage (const juce::String& name, bool fromHistory);

    // Returns to the page before the current one; does nothing on the first page.
    void goBack();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    juce::StringArray history; // page names visited since the help was opened, the current one last

private:
    void makeView();
    void dropView();

    std::unique_ptr<ZorHtmlTextEdit> view;
    std::unique_ptr<SquareButton> closeButton, backButton;
    juce::LookAndFeel_V4 lookAndFeel; // grey scroll-bar thumbs for the text

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorInlineHelp)
};
