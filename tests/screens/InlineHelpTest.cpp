/*
 * Tests ZorInlineHelp, the help window that shows pages stored in BinaryData in a ZorHtmlTextEdit
 * and keeps a history behind its BACK button. The fixture sizes the window to 800 by 580 and opens
 * it, then drives it as a user would: it follows links by releasing the mouse on a link's first
 * character and presses buttons through test::click. Other tests check the page resources
 * themselves (their bytes, tags, the style they leave open and where each link leads) and render
 * pages for pixel checks and screenshots.
 */
#include "BinaryData.h"
#include "platform/MakerSite.h"
#include "screens/ScreenTestSupport.h"
#include "screens/ZorInlineHelp.h"
#include "support/ComponentRendering.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
// The pages the help carries; each one is checked byte by byte and link by link.
const juce::StringArray pages { "help_0.htm", "help_1.htm", "help_2.htm", "help_4.htm" };

// Maps a page name to its resource name by replacing dots with underscores, so "help_2.htm" looks
// up "help_2_htm". Callers treat a size above 0 as the page existing.
juce::String pageSource (const juce::String& page, int& size)
{
    const auto* data = BinaryData::getNamedResource (page.replace (".", "_").toRawUTF8(), size);
    return data == nullptr ? juce::String() : juce::String::fromUTF8 (data, size);
}

class InlineHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        help.setSize (800, 580);
        open();
    }

    // What the main screen's HELP button does.
    void open() { help.open(); }

    // The text view is taken to be the help window's first child; the cast depends on that order.
    ZorHtmlTextEdit& view() { return *dynamic_cast<ZorHtmlTextEdit*> (help.getChildComponent (0)); }
    juce::Component& backButton() { return *test::findChild (help, "<< BACK"); }
    juce::Component& closeButton() { return *test::findChild (help, "CLOSE"); }
    juce::String shownText() { return view().editor->getText(); }
    // Gives the index of the character near the view's top-left corner, at (10, 25). A result of 0
    // means the page shows from its start.
    int indexAtTopLeft() { return view().editor->getTextIndexAt (10, 25); }

    // Clicks the first link to target on the shown page.
    void followLink (const juce::String& target)
    {
        // Releases the mouse one pixel inside the left edge of the first matching link's first
        // character. If no link has the target, the test fails rather than silently doing nothing.
        for (const auto& link : view().getLinks())
        {
            if (link.target == target)
            {
                const auto first =
                    view().editor->getTextBounds ({ link.range.getStart(), link.range.getStart() + 1 });
                const auto area = first.getBounds();
                view().mouseUp (test::mouseEvent (*view().editor, { area.getX() + 1, area.getCentreY() }));
                return;
            }
        }
        ADD_FAILURE() << "no link to " << target;
    }

    ZorInlineHelp help;
};

TEST_F (InlineHelp, OpensOnTheStartPageWithBackDisabled)
{
    EXPECT_EQ (help.history, juce::StringArray ("help_0.htm"));
    EXPECT_TRUE (shownText().startsWith ("Zor Tavelo\n"));
    EXPECT_FALSE (backButton().isEnabled());
    // The view fills the top 540 pixels. The two 120 by 30 buttons sit at y = 545, 10 pixels
    // apart, with CLOSE ending 20 pixels short of the right edge.
    EXPECT_EQ (backButton().getBounds(), juce::Rectangle<int> (530, 545, 120, 30));
    EXPECT_EQ (closeButton().getBounds(), juce::Rectangle<int> (660, 545, 120, 30));
    EXPECT_EQ (view().getBounds(), juce::Rectangle<int> (0, 0, 800, 540));
}

TEST_F (InlineHelp, LinkThenBackReturnsToTheStartPage)
{
    followLink ("help_2.htm");
    EXPECT_TRUE (shownText().startsWith ("Settings\n"));
    EXPECT_TRUE (backButton().isEnabled());

    test::click (backButton());
    EXPECT_TRUE (shownText().startsWith ("Zor Tavelo\n"));
    // BACK pops the current page, so the history shrinks back to the start page alone.
    EXPECT_EQ (help.history, juce::StringArray ("help_0.htm"));
    EXPECT_FALSE (backButton().isEnabled());
}

TEST_F (InlineHelp, TwoLinksThenTwiceBackRetraceTheWay)
{
    followLink ("help_1.htm");
    EXPECT_TRUE (shownText().startsWith ("The main screen\n"));
    followLink ("help_2.htm");
    // Each followed link pushes its target, so the history records the way taken.
    EXPECT_EQ (help.history, juce::StringArray ("help_0.htm", "help_1.htm", "help_2.htm"));

    test::click (backButton());
    EXPECT_TRUE (shownText().startsWith ("The main screen\n"));
    EXPECT_TRUE (backButton().isEnabled());

    test::click (backButton());
    EXPECT_TRUE (shownText().startsWith ("Zor Tavelo\n"));
    EXPECT_FALSE (backButton().isEnabled());
}

TEST_F (InlineHelp, UnknownPageKeepsThePageButAddsAHistoryEntry)
{
    // A name with no resource leaves the shown text as it was but is still pushed. BACK therefore
    // becomes enabled, and pressing it just pops that name.
    help.loadPage ("missing.htm", false);
    EXPECT_TRUE (shownText().startsWith ("Zor Tavelo\n"));
    EXPECT_EQ (help.history, juce::StringArray ("help_0.htm", "missing.htm"));
    EXPECT_TRUE (backButton().isEnabled());

    test::click (backButton());
    EXPECT_TRUE (shownText().startsWith ("Zor Tavelo\n"));
    EXPECT_EQ (help.history, juce::StringArray ("help_0.htm"));
    EXPECT_FALSE (backButton().isEnabled());
}

TEST_F (InlineHelp, PagesOpenScrolledToTheTopAndReopeningStartsOver)
{
    followLink ("help_1.htm");
    EXPECT_EQ (indexAtTopLeft(), 0);
    // Moving the caret to the end scrolls the editor, so the top-left index becomes non-zero. The
    // next page loaded must scroll back to 0.
    view().editor->moveCaretToEnd();
    ASSERT_GT (indexAtTopLeft(), 0) << "the main-screen page should be longer than the view";
    followLink ("help_2.htm");
    EXPECT_EQ (indexAtTopLeft(), 0);

    // CLOSE hides the window. Opening it again must reset the history to the start page.
    test::click (closeButton());
    EXPECT_FALSE (help.isVisible());

    open();
    EXPECT_TRUE (shownText().startsWith ("Zor Tavelo\n"));
    EXPECT_EQ (help.history, juce::StringArray ("help_0.htm"));
    EXPECT_FALSE (backButton().isEnabled());
}

TEST_F (InlineHelp, EveryPageIsWellFormedAndEveryLinkLeadsSomewhere)
{
    // The only tags a page may use; a link must open with a quoted href.
    const juce::StringArray tags { "br", "b",   "/b", "i",   "/i", "u",   "/u", "ul",  "/ul",
                                   "li", "/li", "h2", "/h2", "h3", "/h3", "h4", "/h4", "/a" };
    // The characters allowed in an external link.
    const auto urlCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._~:/?#=&%-";

    for (const auto& page : pages)
    {
        SCOPED_TRACE (page);
        auto size = 0;
        const auto source = pageSource (page, size);
        ASSERT_GT (size, 0);

        // ASCII, CR LF line ends, one terminating NUL.
        const auto* bytes = static_cast<const char*> (
            BinaryData::getNamedResource (page.replace (".", "_").toRawUTF8(), size));
        // The raw lookup sets size again. The last byte must be the NUL, and in the loop i + 1
        // stays in range because i stops before that byte.
        EXPECT_EQ (bytes[size - 1], '\0');
        for (int i = 0; i < size - 1; ++i)
        {
            EXPECT_TRUE (bytes[i] > 0) << "byte " << i;
            if (bytes[i] == '\n')
            {
                EXPECT_TRUE (i > 0 && bytes[i - 1] == '\r') << "byte " << i;
            }
            if (bytes[i] == '\r')
            {
                EXPECT_EQ (bytes[i + 1], '\n') << "byte " << i;
            }
        }

        // Takes the text from each '<' up to the next '>' as a tag. If a '<' is never closed, the
        // rest of the page is checked as one long tag.
        for (auto rest = source.fromFirstOccurrenceOf ("<", false, false); rest.isNotEmpty();
             rest = rest.fromFirstOccurrenceOf ("<", false, false))
        {
            const auto tag = rest.upToFirstOccurrenceOf (">", false, false);
            EXPECT_TRUE (tags.contains (tag) || tag.startsWith ("a href=\"")) << tag;
        }

        // A page leaves no style open, since the next page inherits it.
        ZorHtmlTextEdit view;
        view.setSize (800, 540);
        view.appendHtml (source);
        EXPECT_EQ (view.editor->getFont().getStyleFlags(), 0);
        EXPECT_FLOAT_EQ (view.editor->getFont().getHeight(), 18.0f);
        EXPECT_EQ (view.editor->findColour (juce::TextEditor::textColourId), juce::Colours::white);

        // A link must lead either to another stored page (a size above 0) or to an https address
        // built only from the allowed characters.
        for (const auto& link : view.getLinks())
        {
            auto targetSize = 0;
            pageSource (link.target, targetSize);
            EXPECT_TRUE (targetSize > 0 ||
                         (link.target.startsWith ("https://") && link.target.containsOnly (urlCharacters)))
                << link.target;
        }
    }
}

TEST_F (InlineHelp, PagesLinkAsTheContentsSay)
{
    // Returns the distinct link targets of a page, in order of first appearance.
    auto linksOf = [] (const juce::String& page)
    {
        auto size = 0;
        ZorHtmlTextEdit view;
        view.setSize (800, 540);
        view.appendHtml (pageSource (page, size));
        juce::StringArray targets;
        for (const auto& link : view.getLinks())
            targets.addIfNotAlreadyThere (link.target);
        return targets;
    };

    // The start page links to the three other pages and then to the maker's site, in that order.
    EXPECT_EQ (linksOf ("help_0.htm"),
               juce::StringArray ("help_1.htm", "help_2.htm", "help_4.htm", MakerSite::root()));
    EXPECT_TRUE (linksOf ("help_1.htm").contains ("help_2.htm"));
    EXPECT_TRUE (linksOf ("help_4.htm").contains ("help_0.htm"));
}

// Each page on the page ground, left of where text starts, above the strip with the two buttons.
TEST_F (InlineHelp, Screenshots)
{
    // Renders the whole window and samples fixed points: the page ground near the left edge, the
    // face of each button and the black strip under them. It then saves a PNG under the given
    // name.
    const auto check = [this] (const char* name)
    {
        const auto image = test::render (help);
        const juce::Colour page { 0xff404050 }, button { 0xff505570 };
        test::expectPixels (image, { { { 1, 5 }, page, "the page's top" },
                                     { { 1, 270 }, page, "the page's middle" },
                                     { { 535, 550 }, button, "BACK" },
                                     { { 665, 550 }, button, "CLOSE" },
                                     { { 5, 575 }, juce::Colours::black, "the strip" } });
        EXPECT_TRUE (test::savePng (image, name));
    };

    check ("help_start_page");
    followLink ("help_1.htm");
    check ("help_main_screen");
    // Pages can also be loaded directly; the false argument is passed the same way as for the
    // unknown page above.
    help.loadPage ("help_2.htm", false);
    check ("help_settings");
    help.loadPage ("help_4.htm", false);
    check ("help_licence");
}
} // namespace
