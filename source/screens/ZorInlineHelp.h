#pragma once

#include "screens/Overlay.h"
#include "screens/ZorHtmlTextEdit.h"
#include "widgets/SquareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The built-in manual: a full-screen overlay showing the help pages compiled into the program, with
// link navigation between them, BACK and CLOSE. Web links open the browser; links to page names load
// that page here. Message thread only.
class ZorInlineHelp : public Overlay
{
public:
    ZorInlineHelp();
    ~ZorInlineHelp() override;

    // Starts over on the first page, with an empty history, and fades the help in. Closing (CLOSE)
    // keeps page and history until then.
    void open();

    // Shows an embedded page. Unless fromHistory, the name is added to the history, even when there is
    // no such page (the shown page then stays as it was).
    void loadPage (const juce::String& name, bool fromHistory);

    // Returns to the page before the current one; does nothing on the first page.
    void goBack();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::StringArray history; // page names visited since the help was opened, the current one last

private:
    std::unique_ptr<ZorHtmlTextEdit> view;
    std::unique_ptr<SquareButton> closeButton, backButton;
    juce::LookAndFeel_V4 lookAndFeel; // grey scroll-bar thumbs for the text

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorInlineHelp)
};
