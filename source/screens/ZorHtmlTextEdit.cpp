/*
 * Turns a small subset of HTML into styled runs in a read-only TextEditor and makes the recorded
 * link ranges clickable. appendHtml walks the characters once: it gathers plain text until a tag
 * starts, writes that text at the caret, and passes each tag to interpretTag. interpretTag changes
 * the current face, size, style or colour, or inserts line breaks. charIndex is the position that
 * insertions and link ranges share. Mouse events from the editor reach this component, which maps
 * the pointer to a character index, finds the link there, shows a web target's address in a bubble
 * and follows the link on release.
 */
#include "screens/ZorHtmlTextEdit.h"

#include "platform/Browser.h"

namespace
{
// The text between the double quotes after name=; empty without both quotes.
juce::String quotedValue (const juce::String& tag, const juce::String& name)
{
    const auto opening = name + "=\"";
    // For the tag font size="24" and the name size, the result is 24; only the first occurrence of
    // name=" is read.
    const auto start = tag.indexOf (opening);
    if (start < 0)
        return {};

    const auto valueStart = start + opening.length();
    const auto end = tag.indexOf (valueStart, "\"");
    return end < 0 ? juce::String() : tag.substring (valueStart, end);
}

// Hexadecimal digits in text, other characters ignored, wrapping at 32 bits.
juce::uint32 hexValue (const juce::String& text)
{
    juce::uint32 value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // Characters that are not hex digits are skipped, so 1a-2b gives 0x1A2B; with more than
        // eight digits, only the last eight survive the shifts.
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
        if (digit >= 0)
            value = (value << 4) | static_cast<juce::uint32> (digit);
    }
    return value;
}

bool isWebAddress (const juce::String& target)
{
    return target.startsWith ("http");
}

bool isInstalled (const juce::String& face)
{
    // The installed faces are listed once, on the first call, and that list is reused; a face
    // installed later is not found while the process runs.
    static const auto installedFaces = juce::Font::findAllTypefaceNames();
    return installedFaces.contains (face);
}
} // namespace

ZorHtmlTextEdit::ZorHtmlTextEdit()
    : editor (std::make_unique<juce::TextEditor>())
{
    editor->setMultiLine (true, true);
    editor->setReadOnly (true);
    editor->setScrollbarsShown (false);
    editor->setPopupMenuEnabled (false);
    editor->setLineSpacing (1.1f);
    editor->setIndents (5, 20);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*editor);

    // The editor and its parts cover this view, so the view listens to them; listening to itself as
    // well would deliver an event on the view twice.
    editor->addMouseListener (this, true);

    clear (true);
}

void ZorHtmlTextEdit::clear (bool resetStyle)
{
    editor->clear();
    links.clear();
    // charIndex must match the emptied editor, because every insertion and link range counts from
    // it.
    charIndex = 0;

    if (resetStyle)
    {
        fontFace = savedFontFace = "Verdana";
        fontSize = savedFontSize = 18.0f;
        fontStyle = juce::Font::plain;
        textColour = savedTextColour = 0xFFFFFFFF;
        applyFont();
        setEditorTextColour (textColour);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF000000));
    }
}

void ZorHtmlTextEdit::applyFont()
{
    // The framework draws a face that is not installed (Verdana is missing on many systems) with a
    // stand-in that loses bold, italic and underline; the default sans-serif face keeps them.
    const auto face = isInstalled (fontFace) ? fontFace : juce::Font::getDefaultSansSerifFontName();
    editor->setFont (juce::Font (face, fontSize, fontStyle));
}

void ZorHtmlTextEdit::appendHtml (const juce::String& html)
{
    // Line breaks in the source vanish without a space; only tags break lines.
    const auto source = html.replace ("\r\n", "\n").removeCharacters ("\n");

    juce::MemoryOutputStream pendingText, tag;
    auto inTag = false;

    // The caret moves along with every run; the view stays where it is (at the top after clear).
    editor->setScrollToShowCursor (false);

    for (auto p = source.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '<')
        {
            // Pending text is written before the tag takes effect, so each run goes in under the
            // style it was written with. In a<b>c</b>, a is written plain when <b> starts, and c
            // is written bold when </b> starts, before bold is turned off.
            flush (pendingText);
            inTag = true;
        }
        else if (inTag && c != '>')
        {
            tag.appendUTF8Char (c);
        }
        else if (inTag)
        {
            inTag = false;

            if (tag.getDataSize() == 0) // "<>" shows as ">"
            {
                pendingText.appendUTF8Char (c);
                ++charIndex;
            }
            else
            {
                interpretTag (tag.toUTF8());
                tag.reset();
            }
        }
        else
        {
            pendingText.appendUTF8Char (c);
            ++charIndex;
        }
    }

    // Text after the last tag goes in here; a tag still open at the end of the source is discarded
    // along with its local buffer.
    flush (pendingText);
    editor->setScrollToShowCursor (true);
}

void ZorHtmlTextEdit::flush (juce::MemoryOutputStream& pendingText)
{
    if (pendingText.getDataSize() == 0)
        return;

    // The editor gives inserted text the font and text colour set at this moment, which is why
    // every flush comes before a style change.
    editor->setCaretPosition (charIndex);
    editor->insertTextAtCaret (pendingText.toUTF8());
    pendingText.reset();
}

void ZorHtmlTextEdit::insertSpecial (const juce::String& text)
{
    editor->setCaretPosition (charIndex);
    editor->insertTextAtCaret (text);
    // Plain text counts itself while it is gathered; breaks and bullets advance charIndex here
    // instead.
    charIndex += text.length();
}

void ZorHtmlTextEdit::interpretTag (const juce::String& tag)
{
    // Simple tags must match exactly, in lower case and without attributes; any tag not listed
    // here changes nothing.
    if (tag == "br")
        insertSpecial ("\n");
    else if (tag == "i")
        setFontStyle (fontStyle | juce::Font::italic);
    else if (tag == "/i")
        setFontStyle (fontStyle ^ juce::Font::italic);
    else if (tag == "b")
        setFontStyle (fontStyle | juce::Font::bold);
    else if (tag == "/b")
        setFontStyle (fontStyle ^ juce::Font::bold);
    else if (tag == "u")
        setFontStyle (fontStyle | juce::Font::underlined);
    else if (tag == "/u")
        setFontStyle (fontStyle ^ juce::Font::underlined);
    else if (tag.startsWith ("a "))
        beginLink (tag);
    else if (tag == "/a")
        endLink();
    else if (tag.startsWith ("font "))
        beginFont (tag);
    else if (tag == "/font")
        endFont();
    else if (tag.startsWith ("li"))
        insertSpecial ("\n  - ");
    else if (tag.startsWith ("/ul"))
        insertSpecial ("\n");
    else if (tag.startsWith ("h") && tag.containsAnyOf ("1234"))
        beginHeading (tag);
    else if (tag.startsWith ("/h") && tag.containsAnyOf ("1234"))
        endHeading();
}

void ZorHtmlTextEdit::setFontStyle (int newStyle)
{
    fontStyle = newStyle;
    applyFont();
}

void ZorHtmlTextEdit::beginLink (const juce::String& tag)
{
    savedTextColour = textColour;
    setFontStyle (juce::Font::underlined);
    setEditorTextColour (linkColour);

    // Without href the text still looks like a link, and its end records the previous target.
    if (tag.contains ("href"))
    {
        // Everything after href= becomes the target once quotes are removed: a href="page2" gives
        // page2.
        linkTarget = tag.fromFirstOccurrenceOf ("href=", false, false).removeCharacters ("\"");
        linkRange.setStart (charIndex);
    }
}

void ZorHtmlTextEdit::endLink()
{
    setFontStyle (fontStyle ^ juce::Font::underlined);
    setEditorTextColour (savedTextColour);
    // The range runs from where the href began to here, end exclusive: link text here begun at 10
    // gives 10 .. 14, which findLinkAt tests against.
    linkRange.setEnd (charIndex);
    links.add ({ linkTarget, linkRange });
}

void ZorHtmlTextEdit::beginFont (const juce::String& tag)
{
    if (tag.contains ("size"))
    {
        // Each attribute saves only its own field, while endFont restores all three from their
        // saved values.
        savedFontSize = fontSize;
        fontSize = quotedValue (tag, "size").getFloatValue();
        applyFont();
    }

    if (tag.contains ("color"))
    {
        // "#RRGGBB" becomes the opaque colour FFRRGGBB.
        savedTextColour = textColour;
        // #102030 reads as 0x00102030, and subtracting 0x01000000 wraps modulo 2^32 to 0xFF102030.
        textColour = hexValue (quotedValue (tag, "color").removeCharacters ("#")) - 0x01000000u;
        setEditorTextColour (textColour);
    }

    if (tag.contains ("face"))
    {
        savedFontFace = fontFace;
        fontFace = quotedValue (tag, "face");
        applyFont();
    }
}

void ZorHtmlTextEdit::endFont()
{
    fontFace = savedFontFace;
    fontSize = savedFontSize;
    applyFont();
    textColour = savedTextColour;
    setEditorTextColour (textColour);
}

void ZorHtmlTextEdit::beginHeading (const juce::String& tag)
{
    savedFontSize = fontSize;
    const auto level = juce::String::charToString (tag.getLastCharacter()).getIntValue();
    fontSize = static_cast<float> ((10 - level) * 4); // h1 36, h2 32, h3 28, h4 24
    applyFont();
}

void ZorHtmlTextEdit::endHeading()
{
    fontSize = savedFontSize;
    applyFont();
    insertSpecial ("\n");
}

void ZorHtmlTextEdit::setEditorTextColour (juce::uint32 argb)
{
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (argb));
}

void ZorHtmlTextEdit::resized()
{
    editor->setBounds (getLocalBounds());
}

const ZorHtmlTextEdit::Link* ZorHtmlTextEdit::findLinkAt (const juce::MouseEvent& e) const
{
    // The event may come from a child of the editor, so the position is converted to editor
    // coordinates before the character index is looked up.
    const auto position = e.getEventRelativeTo (editor.get()).getPosition();
    const auto index = editor->getTextIndexAt (position.x, position.y);

    // Links are searched in the order they were closed, and the first range holding the index
    // wins.
    for (const auto& link : links)
        if (link.range.contains (index))
            return &link;

    return nullptr;
}

void ZorHtmlTextEdit::mouseMove (const juce::MouseEvent& e)
{
    // Every move first undoes the pointing cursor and the bubble, then sets them again only while
    // the pointer is over a link; a repaint is requested on leaving a link and on each move over a
    // web link.
    if (editor->getMouseCursor() != juce::MouseCursor::NormalCursor)
    {
        editor->setMouseCursor (juce::MouseCursor::NormalCursor);
        bubbleVisible = false;
        repaint();
    }

    const auto* link = findLinkAt (e);
    if (link == nullptr)
        return;

    editor->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (isWebAddress (link->target))
    {
        const auto position = e.getEventRelativeTo (this).getPosition();
        bubbleText = link->target;
        bubbleWidth = static_cast<int> (std::ceil (bubbleFont.getStringWidthFloat (bubbleText))) + 10;
        // The bubble sits 15 pixels to the right of and below the pointer, and is 10 pixels wider
        // than its text.
        bubbleX = position.x + 15;
        bubbleY = position.y + 15;
        bubbleVisible = true;
        repaint();
    }
}

void ZorHtmlTextEdit::paintOverChildren (juce::Graphics& g)
{
    if (! bubbleVisible)
        return;

    // Kept inside the view near its right and bottom edges.
    constexpr int bubbleHeight = 25;
    // For example, in a 300-pixel-wide view a 110-pixel bubble asked for at x 250 is drawn at 190;
    // negative positions go to 0.
    bubbleX = bubbleX < 0 ? 0 : juce::jmin (bubbleX, getWidth() - bubbleWidth);
    bubbleY = bubbleY < 0 ? 0 : juce::jmin (bubbleY, getHeight() - bubbleHeight);

    const juce::Rectangle<int> area (bubbleX, bubbleY, bubbleWidth, bubbleHeight);
    g.setColour (juce::Colour (0xFFF5F5DC));
    g.fillRoundedRectangle (area.toFloat(), 5.0f);
    g.setColour (juce::Colours::black);
    g.setFont (bubbleFont);
    g.drawText (bubbleText, area, juce::Justification::centred, true);
}

void ZorHtmlTextEdit::mouseUp (const juce::MouseEvent& e)
{
    const auto* link = findLinkAt (e);
    if (link == nullptr)
        return;

    // A copy: following a link usually clears the links.
    const auto target = link->target;

    // Web targets go to the browser and other targets to onLinkClicked; with no callback set,
    // clicking such a link does nothing.
    if (isWebAddress (target))
        Browser::open (target);
    else if (onLinkClicked)
        onLinkClicked (target);
}
