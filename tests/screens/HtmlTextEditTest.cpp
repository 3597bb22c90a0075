/*
 * Checks ZorHtmlTextEdit, which turns a small HTML subset into text in a juce::TextEditor, a list
 * of link ranges and a running font and colour. A table of ParseCase rows drives the parser test,
 * each row on a fresh view. The other tests use a fixture view sized 600 by 200 and probe it
 * through the editor's text bounds, rendered pixels and synthetic mouse events. The mouse helpers
 * aim a quarter of the way into a character, so the editor maps the point back to that index. Web
 * links are checked for their beige tooltip bubble and for launching a browser found on PATH,
 * which the last test points at a script.
 */
#include "screens/ScreenTestSupport.h"
#include "screens/ZorHtmlTextEdit.h"
#include "support/ComponentRendering.h"
#include "support/FuzzCorpus.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Default text colour, opaque white in ARGB; a case that leaves no colour open expects it.
constexpr juce::uint32 white = 0xFFFFFFFF;
// Style flags as the editor's font reports them, so an expected style can be ORed together, e.g.
// italic | bold for "<i><b>x".
constexpr int bold = juce::Font::bold, italic = juce::Font::italic, underlined = juce::Font::underlined;

// One expected link: its target and the half-open character range [start, end) it covers in the
// editor text.
struct ExpectedLink
{
    const char* target;
    int start, end;
};

// A source, and what the view holds after appending it: the text, the links, and the style still in
// force at the end (which the next page would inherit after clear (false)).
struct ParseCase
{
    const char* name;
    const char* html;
    const char* text;
    std::vector<ExpectedLink> links;
    // The defaults describe a source that leaves nothing open: no style flags, 18-point height and
    // white text.
    int style = 0;
    float height = 18.0f;
    juce::uint32 colour = white;
};

// For the href row, "see " puts the link start at 4 and "Settings" is 8 characters long, giving
// {4, 12}. In the two-byte row the link starts at 1 because the first character counts once.
const std::vector<ParseCase> parseCases {
    { "CR LF joins words", "one\r\ntwo", "onetwo", {} },
    { "LF alone joins words too", "one\ntwo", "onetwo", {} },
    { "br breaks the line", "one<br>two", "one\ntwo", {} },
    { "li starts an indented item", "x<li>y", "x\n  - y", {} },
    { "list end breaks the line", "<ul><li>a</li><li>b</li></ul>c", "\n  - a\n  - b\nc", {} },
    { "heading ends with a line break and the old size", "<h2>Title</h2>Body", "Title\nBody", {} },
    { "open heading keeps its size", "<h3>Title", "Title", {}, 0, 28.0f },
    { "empty tag shows as >", "a<>b", "a>b", {} },
    { "> outside a tag is text", "1 > 0", "1 > 0", {} },
    { "unknown tags are ignored", "<p>x</p><h5>y</h5><hr>z<ul>", "xyz", {} },
    { "unclosed < hides the rest", "before<b never closed", "before", {} },
    { "bold closed", "<b>x</b>", "x", {} },
    { "stray closing tag turns its style on", "</b>x", "x", {}, bold },
    { "styles combine", "<i><b>x", "x", {}, italic | bold },
    { "underline", "<u>x</u><u>y", "xy", {}, underlined },
    { "link with href",
      "see <a href=\"help_2.htm\">Settings</a>.",
      "see Settings.",
      { { "help_2.htm", 4, 12 } } },
    { "link drops bold, whose closing tag then turns it on",
      "<b><a href=\"p\">x</a></b>",
      "x",
      { { "p", 0, 1 } },
      bold },
    { "link without href repeats the previous target and start",
      "<a href=\"p\">one</a> <a name=\"n\">two</a>",
      "one two",
      { { "p", 0, 3 }, { "p", 0, 7 } } },
    { "link without href and no earlier link", "<a name=\"n\">two</a>", "two", { { "", 0, 3 } } },
    { "unquoted href", "<a href=help_1.htm>x</a>", "x", { { "help_1.htm", 0, 1 } } },
    { "font colour restored", "<font color=\"#FF0000\">red</font> white", "red white", {} },
    { "font colour left open", "<font color=\"#00FF00\">green", "green", {}, 0, 18.0f, 0xFF00FF00 },
    { "font size restored", "<font size=\"24\">x</font>", "x", {} },
    { "font size left open", "<font size=\"30\">x", "x", {}, 0, 30.0f },
    { "value without closing quote reads as size 0", "<font size=\"30>x", "x", {}, 0, 0.0f },
    { "nested font restores only the last saved size",
      "<font size=\"24\"><font size=\"30\">x</font>y</font>z",
      "xyz",
      {},
      0,
      24.0f },
    { "positions count characters, not bytes",
      "\xc3\xa9<a href=\"p\">\xc3\xbc</a>",
      "\xc3\xa9\xc3\xbc",
      { { "p", 1, 2 } } },
};

// A folder of one test's own, removed with everything in it.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    // The member is initialised before the constructor body runs, so createDirectory acts on a
    // name that getNonexistentChildFile chose as not yet in use.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zt_scratch", {});
};

class HtmlTextEdit : public ::testing::Test
{
protected:
    // The editor needs a width before any text is measured, so text lays out the same way in every
    // test.
    void SetUp() override { view.setSize (600, 200); }

    // Converts the literal as UTF-8, so multi-byte sequences arrive as single characters.
    void append (const char* html) { view.appendHtml (juce::String::fromUTF8 (html)); }

    // A point on the left part of a character, where the editor places that character's index.
    juce::Point<int> pointOnCharacter (int index) const
    {
        // The bounds of the single-character range [index, index + 1).
        const auto bounds = view.editor->getTextBounds ({ index, index + 1 }).getBounds();
        // The point is placed a quarter of the glyph width in from its left edge, and at least 1
        // pixel in, at the vertical centre. For example, an 8-pixel glyph starting at x = 40 gives
        // x = 42.
        return { bounds.getX() + juce::jmax (1, bounds.getWidth() / 4), bounds.getCentreY() };
    }

    // The events are built in the editor's coordinates but handed to the view, whose handlers
    // resolve the link under the point.
    void moveTo (juce::Point<int> point) { view.mouseMove (test::mouseEvent (*view.editor, point)); }
    void releaseAt (juce::Point<int> point) { view.mouseUp (test::mouseEvent (*view.editor, point)); }

    // The hand cursor is the visible sign that the pointer is over a link.
    bool showsHand() const { return view.editor->getMouseCursor() == juce::MouseCursor::PointingHandCursor; }

    ZorHtmlTextEdit view;
};

TEST_F (HtmlTextEdit, ParsesSourceIntoTextLinksAndStyle)
{
    // Each case parses into its own view, so style left open by one case cannot leak into the
    // next.
    for (const auto& c : parseCases)
    {
        SCOPED_TRACE (c.name);
        ZorHtmlTextEdit parsed;
        parsed.setSize (600, 200);
        parsed.appendHtml (juce::String::fromUTF8 (c.html));

        EXPECT_EQ (parsed.editor->getText(), juce::String::fromUTF8 (c.text));

        const auto& links = parsed.getLinks();
        // This is ASSERT rather than EXPECT, so a count mismatch ends the test before the loop
        // indexes past the expected list.
        ASSERT_EQ (links.size(), (int) c.links.size());
        for (int i = 0; i < links.size(); ++i)
        {
            EXPECT_EQ (links[i].target, juce::String (c.links[(size_t) i].target));
            EXPECT_EQ (links[i].range, juce::Range<int> (c.links[(size_t) i].start, c.links[(size_t) i].end));
        }

        const auto& font = parsed.editor->getFont();
        EXPECT_EQ (font.getStyleFlags(), c.style);
        // Compares against a Verdana font built at the expected height, so any rounding Font
        // applies to heights affects both sides equally.
        EXPECT_FLOAT_EQ (font.getHeight(), juce::Font ("Verdana", c.height, 0).getHeight());
        EXPECT_EQ (parsed.editor->findColour (juce::TextEditor::textColourId).getARGB(), c.colour);
    }
}

// Every page of the HTML fuzzer's seed corpus, crafted or found, leaves links inside the text.
TEST_F (HtmlTextEdit, FuzzerCorpusLeavesLinksInsideTheText)
{
    // At least five seed files must be found, so a missing or misplaced corpus cannot pass with
    // nothing checked.
    const auto files = test::fuzzCorpus ("html");
    ASSERT_GE (files.size(), 5);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto text = test::contentOf (file);
        if (! juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (text.size())))
            continue; // the fuzzer skips these as well

        // clear(true) also resets the style, so each file starts from the defaults rather than
        // from whatever the previous file left open.
        view.clear (true);
        view.appendHtml (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        // Only bounds are checked here: every link range must lie within [0, total characters].
        const auto length = view.editor->getTotalNumChars();
        for (const auto& link : view.getLinks())
            EXPECT_TRUE (link.range.getStart() >= 0 && link.range.getEnd() <= length);
    }
}

TEST_F (HtmlTextEdit, ClearKeepsTheStyleUnlessReset)
{
    // Leaves bold, size 30, red and a link open. clear(false) must drop the text and links but
    // keep the font and colour.
    append ("<b><font size=\"30\" color=\"#FF0000\"><a href=\"p\">x</a>");
    view.clear (false);
    EXPECT_TRUE (view.editor->isEmpty());
    EXPECT_TRUE (view.getLinks().isEmpty());
    EXPECT_FLOAT_EQ (view.editor->getFont().getHeight(), 30.0f);
    EXPECT_EQ (view.editor->findColour (juce::TextEditor::textColourId).getARGB(), 0xFFFF0000);

    // Link positions restart at 0 after the clear, so the next link covers [0, 1).
    append ("<a href=\"q\">y</a>");
    EXPECT_EQ (view.getLinks().getFirst().range, juce::Range<int> (0, 1));

    // clear(true) returns the view to the defaults: no flags, 18 points, white.
    view.clear (true);
    EXPECT_EQ (view.editor->getFont().getStyleFlags(), 0);
    EXPECT_FLOAT_EQ (view.editor->getFont().getHeight(), 18.0f);
    EXPECT_EQ (view.editor->findColour (juce::TextEditor::textColourId).getARGB(), white);
}

TEST_F (HtmlTextEdit, HeadingsUseTheirSizesAndBodyTextTheSizeBefore)
{
    for (int level = 1; level <= 4; ++level)
    {
        SCOPED_TRACE (level);
        view.clear (true);
        // Not on the first line, whose height the editor takes from its current font.
        view.appendHtml ("x<br><h" + juce::String (level) + ">Title</h" + juce::String (level) + ">Body");

        // With "x\n" in front, "Title" occupies characters 2 to 6 and the heading's line break is
        // at 7, so "Body" occupies 8 to 11.
        const auto titleHeight = (float) view.editor->getTextBounds ({ 2, 7 }).getBounds().getHeight();
        const auto bodyHeight = (float) view.editor->getTextBounds ({ 8, 12 }).getBounds().getHeight();
        // (10 - level) * 4 gives heading heights of 36, 32, 28 and 24 for h1 to h4. Divided by the
        // 18-point body, that is 2.0 for h1 and about 1.33 for h4. The 0.08 tolerance absorbs
        // line-height rounding.
        EXPECT_NEAR (titleHeight / bodyHeight, (float) ((10 - level) * 4) / 18.0f, 0.08f);
    }
}

TEST_F (HtmlTextEdit, DrawsEachRunInItsColour)
{
    append ("plain <font color=\"#FF0000\">red</font> back <a href=\"https://www.example.org/\">link</a>");
    const auto image = test::render (view);

    // Counts the rendered pixels inside a range's text box that pass the predicate. The tests ask
    // for more than 20 rather than an exact count, since glyph edges are antialiased.
    auto countPixels = [&] (juce::Range<int> range, auto&& isWanted)
    {
        auto count = 0;
        const auto area = view.editor->getTextBounds (range).getBounds();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += isWanted (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    };
    // Loose channel thresholds let antialiased glyph pixels still count.
    auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; };
    auto isWhite = [] (juce::Colour c)
    { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    auto isYellow = [] (juce::Colour c)
    { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80; };

    // The ranges follow "plain red back link": plain is 0 to 5, red is 6 to 9, back is 10 to 14
    // and link is 15 to 19. The link is expected in yellow although the source sets no colour for
    // it.
    EXPECT_GT (countPixels ({ 0, 5 }, isWhite), 20);
    EXPECT_EQ (countPixels ({ 0, 5 }, isRed), 0);
    EXPECT_GT (countPixels ({ 6, 9 }, isRed), 20);
    EXPECT_GT (countPixels ({ 10, 14 }, isWhite), 20);
    EXPECT_EQ (countPixels ({ 10, 14 }, isRed), 0);
    EXPECT_GT (countPixels ({ 15, 19 }, isYellow), 20);
}

TEST_F (HtmlTextEdit, PageLinkReactsOnExactlyItsCharacters)
{
    juce::StringArray clicked;
    view.onLinkClicked = [&] (const juce::String& target) { clicked.add (target); };
    append ("Go to <a href=\"help_2.htm\">Settings</a> now");

    // Sweeps every character. Only indices 6 to 13, the eight letters of "Settings" after "Go to
    // ", may show the hand.
    for (int index = 0; index < view.editor->getTotalNumChars(); ++index)
    {
        SCOPED_TRACE (index);
        moveTo (pointOnCharacter (index));
        EXPECT_EQ (showsHand(), index >= 6 && index < 14);
    }

    moveTo (pointOnCharacter (8));
    // Searches the whole render for the bubble's beige; a page link must produce none.
    EXPECT_TRUE (test::boundsOfColour (test::render (view), juce::Colour (0xFFF5F5DC)).isEmpty())
        << "no tooltip for a page link";

    // Releasing on plain text calls nothing. Releasing on the link passes its href to
    // onLinkClicked exactly once.
    releaseAt (pointOnCharacter (2));
    EXPECT_TRUE (clicked.isEmpty());
    releaseAt (pointOnCharacter (8));
    EXPECT_EQ (clicked, juce::StringArray ("help_2.htm"));
}

TEST_F (HtmlTextEdit, WebLinkShowsItsAddressBesideThePointerUntilThePointerLeaves)
{
    const auto beige = juce::Colour (0xFFF5F5DC);
    append ("Visit <a href=\"https://www.example.org/page\">our site</a> today");

    const auto point = pointOnCharacter (8);
    moveTo (point);
    EXPECT_TRUE (showsHand());

    const auto bubble = test::boundsOfColour (test::render (view), beige);
    // The bubble's top-left corner sits 15 pixels right of and below the pointer, and its height
    // is fixed at 25.
    EXPECT_EQ (bubble.getPosition(), point + juce::Point<int> (15, 15));
    EXPECT_EQ (bubble.getHeight(), 25);
    EXPECT_GT (bubble.getWidth(), 100);

    // Moving off the link clears both the hand cursor and the bubble.
    moveTo (pointOnCharacter (2));
    EXPECT_FALSE (showsHand());
    EXPECT_TRUE (test::boundsOfColour (test::render (view), beige).isEmpty());
}

TEST_F (HtmlTextEdit, WebLinkTooltipStaysInsideTheView)
{
    // A 200 by 50 view with 40-point text lets the pointer rest near the bottom-right corner.
    // There, a bubble at pointer + (15, 15) would overflow, so it must be pushed back until its
    // right and bottom edges meet the view's.
    view.setSize (200, 50);
    append ("<font size=\"40\"><a href=\"https://www.example.org/page\">WWWWWWWWWWWW</a></font>");

    moveTo ({ 190, 45 });
    ASSERT_TRUE (showsHand());

    const auto bubble = test::boundsOfColour (test::render (view), juce::Colour (0xFFF5F5DC));
    // The last column and row may be blended with what lies below.
    EXPECT_NEAR (bubble.getRight(), 200, 1);
    EXPECT_NEAR (bubble.getBottom(), 50, 1);
    EXPECT_EQ (bubble.getHeight(), 25);
}

// The browser is whatever "xdg-open" the framework finds first on the PATH; a script stands in for it.
TEST_F (HtmlTextEdit, WebLinkClickOpensTheBrowserInsteadOfTheOwner)
{
    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    ASSERT_TRUE (folder.isDirectory());
    const auto opened = folder.getChildFile ("opened");
    const auto browser = folder.getChildFile ("xdg-open");
    // The script writes its first argument, the URL, to "opened" with no trailing newline, so the
    // file's content can be compared exactly.
    ASSERT_TRUE (browser.replaceWithText (
        "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));

    // PATH is saved, then the scratch folder is put first, so the script is found before any other
    // xdg-open.
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    auto ownerCalled = false;
    view.onLinkClicked = [&] (const juce::String&) { ownerCalled = true; };
    append ("<a href=\"https://www.example.org/page\">site</a>");
    releaseAt (pointOnCharacter (1));

    // Opening does not finish within the release call, so the test polls up to 5 seconds for the
    // script's output. PATH is restored afterwards whether or not the output arrived.
    test::pollUntil ([&] { return opened.getSize() != 0; }, 5000);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    // A web link goes to the browser only; the owner's callback must stay silent.
    EXPECT_FALSE (ownerCalled);
    EXPECT_EQ (opened.loadFileAsString(), "https://www.example.org/page");
}
} // namespace
