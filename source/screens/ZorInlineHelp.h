#pragma once

#include "ZorHtmlTextEdit.h"
#include "editor/SquareButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The built-in manual: a full-screen overlay showing the help pages compiled into the program, with
// link navigation between them, BACK and CLOSE. Web links open the browser; links to page names load
// that page here. The opener clears the history and loads "help_0.htm". Message thread only.
class ZorInlineHelp : public juce::Component
{
public:
    ZorInlineHelp();
    ~ZorInlineHelp() override;

    // Shows an embedded page. Unless fromHistory, the name is added to the history, even when there is
    // no such page (the shown page then stays as it was).
    void loadPage (const juce::String& name, bool fromHistory);

    // Returns to the page before the current one; does nothing on the first page.
    void goBack();

    // Fades the help out and hides it; page and history stay until the next opening.
    void close();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::StringArray history; // page names visited since the help was opened, the current one last

private:
    std::unique_ptr<ZorHtmlTextEdit> view;
    std::unique_ptr<SquareButton> closeButton, backButton;
    juce::LookAndFeel_V4 lookAndFeel; // grey scroll-bar thumbs for the text

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorInlineHelp)
};
