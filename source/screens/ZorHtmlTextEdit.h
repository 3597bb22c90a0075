#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Styled, scrollable, read-only text made from a small subset of HTML, with clickable links.
// Nothing is laid out as HTML: one pass over the characters appends runs of text to a TextEditor,
// each run in the font and colour in force when it was written. Links are remembered as ranges of
// character positions; targets beginning with "http" open in the default browser, any other target
// goes to onLinkClicked.
//
// Each saved style field holds one earlier value, not a stack: nested font or heading tags restore
// only the last one. Message thread only.
class ZorHtmlTextEdit : public juce::Component
{
public:
    struct Link
    {
        juce::String target;
        juce::Range<int> range; // character positions, end exclusive
    };

    ZorHtmlTextEdit();

    // Empties text and links. With resetStyle, font and colours return to their defaults as well;
    // without it a style left open by the last page carries on.
    void clear (bool resetStyle);

    // Parses html and appends it. Callers clear first.
    void appendHtml (const juce::String& html);

    // Text appended from now on uses the current face, size and style.
    void applyFont();

    const juce::Array<Link>& getLinks() const noexcept { return links; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void (const juce::String& target)> onLinkClicked;
    std::unique_ptr<juce::TextEditor> editor;
    float fontSize = 18.0f, savedFontSize = 18.0f; // points; an owner may change both and applyFont()

private:
    void flush (juce::MemoryOutputStream& pendingText);
    void insertSpecial (const juce::String& text);
    void interpretTag (const juce::String& tag);
    void setFontStyle (int newStyle);
    void beginLink (const juce::String& tag);
    void endLink();
    void beginFont (const juce::String& tag);
    void endFont();
    void beginHeading (const juce::String& tag);
    void endHeading();
    void setEditorTextColour (juce::uint32 argb);
    const Link* findLinkAt (const juce::MouseEvent& e) const;

    int charIndex = 0; // characters produced so far, including text not yet in the editor
    juce::String fontFace, savedFontFace;
    int fontStyle = juce::Font::plain;
    juce::uint32 textColour = 0xFFFFFFFF, savedTextColour = 0xFFFFFFFF;
    static constexpr juce::uint32 linkColour = 0xFFFFFF00;

    bool bubbleVisible = false; // the tooltip that shows a web link's address
    juce::String bubbleText;
    int bubbleX = 0, bubbleY = 0;
    juce::Font bubbleFont { "Arial", 14.0f, juce::Font::plain };
    int bubbleWidth = 100;

    juce::String linkTarget; // the link being parsed
    juce::Range<int> linkRange;
    juce::Array<Link> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorHtmlTextEdit)
};
