/*
 * Covers SettingsStore, which reads and writes a settings XML file under a test home folder, and
 * the editor's settings panel, which shows, applies and saves the twelve rows. Tests write a file
 * by copying a fresh store's tree, editing its Parameters children and writing it back. They then
 * build a store, or a processor with an OpenEditor, and check the stored values, the effect on the
 * analyzer, meters and curve editor, and the file left behind. Damaged, oversized and fuzzer-seed
 * files show that loading falls back to defaults and the editor keeps a known window size. The
 * panel tests drive property components, key presses and clicks on the cover, pumping messages
 * while the panel animates.
 */
#include "editor/ZorTaveloAudioProcessorEditor.h"
#include "platform/SettingsKeys.h"
#include "support/AnalyzerFrames.h"
#include "support/ComponentRendering.h"
#include "support/FuzzCorpus.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/OpenEditor.h"
#include "support/PixelChecks.h"
#include "support/ScopedHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace
{
using namespace SettingsKeys;

// Every key, in the file's order.
const char* const settingIds[] = { showAnalyzer, fillAnalyzer,   roundedAnalyzer, showPeaks,
                                   peakHoldTime, meterDecayTime, bandInfo,        guideLines,
                                   windowSize,   useOpenGL,      checkUpdates,    supportSite };

// Returns the Parameters child of the root, or an invalid tree when the file does not parse, in
// which case getNumChildren is 0.
juce::ValueTree storedParameters (const juce::File& file)
{
    const auto xml = juce::XmlDocument::parse (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml).getChildWithName ("Parameters")
                          : juce::ValueTree();
}

// Writes a settings file whose items are those of a fresh one, changed by `edit`.
void writeSettings (const test::ScopedHome& home, const std::function<void (juce::ValueTree&)>& edit)
{
    // The fresh store lives in its own scope and is destroyed before the edited tree is written.
    // Its tree is copied first, so the edit never touches the store itself.
    juce::ValueTree tree;
    {
        SettingsStore fresh;
        tree = fresh.settingsTree.createCopy();
    }
    auto parameters = tree.getChildWithName ("Parameters");
    edit (parameters);
    // Writes the whole tree, not only Parameters, over the home's settings file.
    tree.createXml()->writeTo (home.settingsFile());
}

using test::OpenEditor;

TEST (SettingsStore, FirstRunWritesTheDefaults)
{
    test::ScopedHome home;
    // The home starts empty, so constructing the store has to create both the folder and the file.
    ASSERT_FALSE (home.settingsFolder().exists());
    {
        SettingsStore settings;
        ASSERT_TRUE (home.settingsFile().existsAsFile());
    }

    const auto parameters = storedParameters (home.settingsFile());
    ASSERT_EQ (parameters.getNumChildren(), 12);
    // Defaults in settingIds order. For example, window size (index 8) defaults to 2, which the
    // panel shows as "Normal" and which gives an 800-pixel-wide editor.
    const int defaults[] = { 1, 0, 0, 0, 1, 2, 1, 0, 2, 0, 0, 0 };
    for (int i = 0; i < 12; ++i)
    {
        const auto item = parameters.getChild (i);
        EXPECT_EQ (item["ID"].toString(), settingIds[i]);
        EXPECT_EQ (item["Value"].toString().getIntValue(), defaults[i]) << settingIds[i];
    }
    EXPECT_EQ (parameters.getChild (8)["Name"].toString(), "Window size");
    EXPECT_EQ (parameters.getChild (10)["Txt"].toString(), "Click to check for updates");

    // The file is the whole tree, with CR LF line ends.
    const auto text = home.settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<Choices For=\"win_size\">"));
}

TEST (SettingsStore, ValuesAreTakenOverByPositionAndId)
{
    test::ScopedHome home;
    writeSettings (home,
                   [] (juce::ValueTree& parameters)
                   {
                       parameters.getChild (3).setProperty ("Value", 1, nullptr); // show_peak
                       parameters.getChild (5).setProperty ("Value", 0, nullptr); // meters_time
                       // Two items swapped: neither matches its position any more.
                       auto first = parameters.getChild (0);
                       first.setProperty ("Value", 0, nullptr);
                       parameters.moveChild (0, 1, nullptr);
                   });

    // A value is taken only when the item at a position carries the ID expected there. show_fft's
    // 0 is ignored because that item now sits second, so show_fft keeps its default 1. fill_fft,
    // now first, keeps 0.
    SettingsStore settings;
    EXPECT_EQ (settings.getStoredValue (showPeaks).toString(), "1");
    EXPECT_EQ (settings.getStoredValue (meterDecayTime).toString(), "0");
    EXPECT_EQ (settings.getStoredValue (showAnalyzer).toString(), "1"); // its moved item was not taken
    EXPECT_EQ (settings.getStoredValue (fillAnalyzer).toString(), "0");
}

TEST (SettingsStore, AFileThatDoesNotParseIsReplacedByTheDefaults)
{
    test::ScopedHome home;
    home.settingsFolder().createDirectory();
    // The text breaks off inside an attribute, so parsing fails and the store writes a full
    // default file of 12 items.
    home.settingsFile().replaceWithText ("<Settings><Parameters><Item ID=\"show_fft\" Value=");

    SettingsStore settings;
    EXPECT_EQ (settings.getStoredValue (showAnalyzer).toString().getIntValue(), 1);
    EXPECT_EQ (storedParameters (home.settingsFile()).getNumChildren(), 12);
}

// The values of every row, in order.
std::vector<int> storedValues (const SettingsStore& settings)
{
    std::vector<int> values;
    for (const auto* id : settingIds)
        values.push_back (static_cast<int> (settings.getStoredValue (id)));
    return values;
}

juce::MemoryBlock bytesOf (const std::string& text)
{
    return { text.data(), text.size() };
}

// Damaged files read as missing: the editor opens with the defaults, which replace the file. Each of
// these used to hang or crash the parser, or is beyond what a settings file can be.
TEST (SettingsStore, DamagedFilesReadAsMissing)
{
    juce::MemoryBlock hang;
    // The corpus file must be exactly 315 bytes; its first 8 bytes are removed before it serves as
    // settings content.
    juce::File (ZT_FUZZ_CORPUS_DIR).getChildFile ("state/unquoted-attribute-hang.bin").loadFileAsData (hang);
    ASSERT_EQ (hang.getSize(), 315u);
    hang.removeSection (0, 8);

    // Fills 4096 bytes from (i * 7919) % 251, so the garbage is the same on every run.
    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> ((i * 7919) % 251);

    const std::string valid =
        R"(<Settings><Parameters><Item ID="show_fft" Value="0"/></Parameters></Settings>)";
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    // Each case becomes the whole settings file before the editor opens. The 1 MiB limit is probed
    // from both sides: the unclosed nesting stays under it, while a valid document padded with 1
    // MiB of spaces goes beyond it.
    const Case cases[] = {
        { "unquoted attribute that hangs the parser", hang },
        { "300,000 nested elements",
          bytesOf ("<Settings>" + juce::String::repeatedString ("<a>", 300000).toStdString() +
                   juce::String::repeatedString ("</a>", 300000).toStdString() + "</Settings>") },
        { "300,000 unclosed nested elements (under 1 MiB)",
          bytesOf ("<Settings>" + juce::String::repeatedString ("<a>", 300000).toStdString()) },
        { "binary garbage", garbage },
        { "empty", {} },
        { "a valid document beyond 1 MiB", bytesOf (valid + std::string (1 << 20, ' ')) },
        { "not UTF-8", bytesOf (R"(<Settings Txt=")" + std::string ("\xff\xfe") + R"("/>)") },
        { "an unquoted attribute",
          bytesOf (R"(<Settings><Parameters><Item ID=show_fft Value="0"/></Parameters></Settings>)") },
        { "a document type", bytesOf ("<!DOCTYPE Settings>" + valid) },
        { "a processing instruction followed by text",
          bytesOf (R"(<Settings><?xml version="1.0"?>x</Settings>)") },
    };

    const std::vector<int> defaults = { 1, 0, 0, 0, 1, 2, 1, 0, 2, 0, 0, 0 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ScopedHome home;
        home.settingsFolder().createDirectory();
        ASSERT_TRUE (home.settingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // A real processor and an open editor are used. The editor must come up at 800 by 580, the
        // size for default window setting 2, and rewrite the file with 12 items.
        ZorTaveloAudioProcessor processor;
        OpenEditor open (processor);
        EXPECT_EQ (open.editor->getWidth(), 800);
        EXPECT_EQ (open.editor->getHeight(), 580);
        EXPECT_EQ (storedValues (open.screen().settingsPanel->store), defaults);
        EXPECT_EQ (storedParameters (home.settingsFile()).getNumChildren(), 12);
    }
}

// Stored values are read as integers: text after the digits is ignored, values beyond an int
// saturate, and buttons take no value from the file.
TEST (SettingsStore, StoredValuesAreReadAsIntegers)
{
    const std::pair<const char*, const char*> stored[] = {
        { showAnalyzer, " 1 " },
        { fillAnalyzer, "1.9" },
        { roundedAnalyzer, "1e5" },
        { showPeaks, "99999999999999999999" },
        { peakHoldTime, "-99999999999" },
        { meterDecayTime, "nan" },
        { bandInfo, "0x1" },
        { guideLines, "" },
        { windowSize, "1e99999999999" },
        { useOpenGL, "+0" },
        { checkUpdates, "-1" },
        { supportSite, "-1" },
    };
    // Tracing the inputs: leading spaces are skipped, and "1.9", "1e5" and "1e99999999999" all
    // stop at the first non-digit, giving 1. "0x1" stops after the 0, and "nan" and "" read as 0.
    // The two button rows read 0 despite their -1.
    const std::vector<int> expected = { 1, 1, 1, INT_MAX, INT_MIN, 0, 0, 0, 1, 0, 0, 0 };

    test::ScopedHome home;
    writeSettings (home,
                   [&] (juce::ValueTree& parameters)
                   {
                       for (const auto& [id, value] : stored)
                           parameters.getChildWithProperty ("ID", id).setProperty ("Value", value, nullptr);
                   });

    ZorTaveloAudioProcessor processor;
    {
        OpenEditor open (processor);
        EXPECT_EQ (storedValues (open.screen().settingsPanel->store), expected);
        // Window size 1 selects width 720. A peak hold of INT_MIN matches no choice and falls back
        // to 25 frames.
        EXPECT_EQ (open.editor->getWidth(), 720);
        EXPECT_EQ (open.screen().knobPanel->inputMeterL->holdFrames, 25);
    }

    // The file as the editor left it, with a byte order mark in front.
    const auto text = home.settingsFile().loadFileAsString();
    juce::MemoryBlock file ("\xef\xbb\xbf", 3);
    file.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_TRUE (home.settingsFile().replaceWithData (file.getData(), file.getSize()));
    // The file with the mark in front must load to the same values as before.
    SettingsStore settings;
    EXPECT_EQ (storedValues (settings), expected);
}

// Every file of the settings fuzzer's seed corpus, crafted or found, loads and applies in an open
// editor, which keeps one of its window sizes.
TEST (SettingsStore, FuzzerCorpusLoadsAndApplies)
{
    const auto files = test::fuzzCorpus ("settings");
    // At least ten seed files must be found, so an empty corpus cannot pass unnoticed.
    ASSERT_GE (files.size(), 10);

    test::ScopedHome home;
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& screen = open.screen();
    // The six widths the window size rule can produce; any file must leave the editor at one of
    // them.
    const std::set<int> widths = { 640, 720, 800, 880, 1040, 1200 };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_TRUE (file.copyFileTo (home.settingsFile()));
        // Loads the copied file into the existing store, then applies every setting to the open
        // screen, in that order.
        screen.settingsPanel->store.load();
        screen.applyAllSettings();
        EXPECT_EQ (widths.count (open.editor->getWidth()), 1u) << open.editor->getWidth();
    }
}

TEST (SettingsStore, WindowSizeRule)
{
    struct Case
    {
        int stored;
        int width, height;
    };
    // Out-of-range indices clamp: 9 gives the largest width, 1200, and -2 the smallest, 640. The
    // height is the width times 0.725, so 1040 gives 754 and 880 gives 638.
    for (const auto& c : { Case { 4, 1040, 754 }, Case { 9, 1200, 870 }, Case { -2, 640, 464 },
                           Case { 3, 880, 638 }, Case { 0, 640, 464 } })
    {
        test::ScopedHome home;
        writeSettings (home, [&] (juce::ValueTree& parameters)
                       { parameters.getChild (8).setProperty ("Value", c.stored, nullptr); });

        ZorTaveloAudioProcessor processor;
        OpenEditor open (processor);
        EXPECT_EQ (open.editor->getWidth(), c.width) << c.stored;
        EXPECT_EQ (open.editor->getHeight(), c.height) << c.stored;
    }
}

TEST (SettingsStore, StoredSettingsAreAppliedAtStart)
{
    test::ScopedHome home;
    writeSettings (home,
                   [] (juce::ValueTree& parameters)
                   {
                       parameters.getChild (1).setProperty ("Value", 1, nullptr); // fill_fft
                       parameters.getChild (3).setProperty ("Value", 1, nullptr); // show_peak
                       parameters.getChild (4).setProperty ("Value", 2, nullptr); // 3 seconds
                       parameters.getChild (5).setProperty ("Value", 7, nullptr); // no such choice: 0 ms
                       parameters.getChild (6).setProperty ("Value", 0, nullptr); // band_info off
                   });

    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& screen = open.screen();
    auto& analyzer = *screen.analyzer;

    EXPECT_TRUE (analyzer.filled);
    EXPECT_FALSE (analyzer.rounded);
    EXPECT_TRUE (analyzer.showPeak);
    // Hold index 2 gives 75 frames, three seconds at the 25 frames a second seen elsewhere. The
    // same value reaches the analyzer and the input meter.
    EXPECT_EQ (analyzer.holdFrames, 75);
    EXPECT_TRUE (screen.knobPanel->phaseMeter->showPeak);
    EXPECT_EQ (screen.knobPanel->inputMeterL->holdFrames, 75);
    // A decay index with no choice sets the input follower's release to 0.
    EXPECT_EQ (processor.getEngine()->getMeters().getFollower (MeterBank::inputLeft).release.load(), 0.0f);
    EXPECT_FALSE (screen.curveEditor->showBandInfo);
    // Band info was stored as 0 and guide lines keep their default 0, so both are off.
    EXPECT_FALSE (screen.curveEditor->showGuides);

    screen.applySetting (peakHoldTime, 9); // a hand-edited index with no choice: one second
    EXPECT_EQ (analyzer.holdFrames, 25);
}

// A sample-rate change with the window open replaces the engine: the new engine and its analyzer get
// every stored display setting and the panel's Freeze and FFT PRE switches, not their own defaults.
TEST (SettingsStore, SettingsAndAnalyzerSwitchesReachAReplacementEngine)
{
    test::ScopedHome home;
    writeSettings (home,
                   [] (juce::ValueTree& parameters)
                   {
                       parameters.getChild (0).setProperty ("Value", 0, nullptr); // show_fft off
                       parameters.getChild (1).setProperty ("Value", 0, nullptr); // fill_fft off
                       parameters.getChild (2).setProperty ("Value", 0, nullptr); // rounded off
                       parameters.getChild (3).setProperty ("Value", 1, nullptr); // show_peak
                       parameters.getChild (4).setProperty ("Value", 2, nullptr); // 3 seconds
                       parameters.getChild (5).setProperty ("Value", 7, nullptr); // no such choice: 0 ms
                   });

    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& screen = open.screen();
    auto& panel = *screen.knobPanel;
    // Freeze and FFT PRE are switched on through the panel buttons before the engine is replaced,
    // so they must be carried over rather than set from the file.
    panel.freezeButton->mouseUp (test::mouseEvent (*panel.freezeButton, { 5, 5 }));
    panel.fftButton->mouseUp (test::mouseEvent (*panel.fftButton, { 5, 5 }));

    auto* first = processor.getEngine();
    // A new sample rate makes the processor build a new engine, which the address check confirms.
    processor.prepareToPlay (96000.0, 64);
    auto& engine = *processor.getEngine();
    ASSERT_NE (&engine, first);

    // The analyzer does not have the new feed at once, so the test pumps messages until its feed
    // is the new engine's. The stored settings are then checked on the new engine and analyzer.
    ASSERT_TRUE (test::pumpUntil ([&] { return screen.analyzer->getFeed() == &engine.getAnalyzerFeed(); }));
    EXPECT_FALSE (engine.isAnalyzerOn());
    EXPECT_FALSE (screen.analyzer->filled);
    EXPECT_FALSE (screen.analyzer->rounded);
    EXPECT_TRUE (screen.analyzer->showPeak);
    EXPECT_EQ (screen.analyzer->holdFrames, 75);
    EXPECT_EQ (engine.getMeters().getFollower (MeterBank::inputLeft).release.load(), 0.0f);
    EXPECT_TRUE (screen.analyzer->frozen);
    EXPECT_TRUE (engine.isAnalyzerPre());
}

TEST (SettingsPanel, ChangesSaveAndApplyAtOnceButtonsStoreNothing)
{
    test::ScopedHome home;
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& screen = open.screen();
    auto& settings = *screen.settingsPanel;

    ASSERT_EQ (settings.components.size(), 12);
    // Building the panel again must not add rows. There are still 12, with 360 pixels of content,
    // which is 30 per row.
    settings.buildPanel();
    EXPECT_EQ (settings.components.size(), 12);
    EXPECT_EQ (settings.panel->getTotalContentHeight(), 360);

    auto* windowRow = dynamic_cast<juce::ChoicePropertyComponent*> (settings.components[8]);
    ASSERT_NE (windowRow, nullptr);
    auto* box = dynamic_cast<juce::ComboBox*> (windowRow->getChildComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "Normal");
    EXPECT_EQ (box->getNumItems(), 6);
    EXPECT_EQ (box->getItemText (5), "Extra Large");

    // Index 4 ("Larger") must resize the editor to 1040 and store "4" immediately, with no
    // separate save step.
    box->setSelectedItemIndex (4, juce::sendNotificationSync); // "Larger"
    EXPECT_EQ (open.editor->getWidth(), 1040);
    EXPECT_EQ (storedParameters (home.settingsFile()).getChild (8)["Value"].toString(), "4");

    auto* showPeak = dynamic_cast<juce::BooleanPropertyComponent*> (settings.components[3]);
    ASSERT_NE (showPeak, nullptr);
    // Show peaks reaches the output meter and the file at once.
    showPeak->setState (true);
    EXPECT_TRUE (screen.knobPanel->outputMeterR->showPeak);
    EXPECT_EQ (storedParameters (home.settingsFile()).getChild (3)["Value"].toString(), "1");

    // The analyzer comes back empty after being switched off and on.
    auto& feed = processor.getEngine()->getAnalyzerFeed();
    const auto loudest = [&feed]
    { return *std::max_element (feed.display().getScope().begin(), feed.display().getScope().end()); };
    // Two frames of a full-scale 1 kHz sine lift the scope above 0.5 before the analyzer is
    // switched off.
    for (int frame = 0; frame < 2; ++frame)
        test::pushSineFrame (feed, 1000.0, 1.0f, processor.getEngine()->getSampleRate());
    ASSERT_GT (loudest(), 0.5f);
    dynamic_cast<juce::BooleanPropertyComponent*> (settings.components[0])->setState (false);
    EXPECT_FALSE (processor.getEngine()->isAnalyzerOn());
    // After switching off, the next computed frame must be all zero, not the old spectrum.
    feed.display().computeFrame();
    EXPECT_EQ (loudest(), 0.0f);
    dynamic_cast<juce::BooleanPropertyComponent*> (settings.components[0])->setState (true);
    EXPECT_TRUE (processor.getEngine()->isAnalyzerOn());

    const auto before = home.settingsFile().loadFileAsString();
    juce::StringArray clicked;
    // Only negative values are recorded, which is how the two button rows report a click here.
    settings.onSettingChanged = [&] (juce::String id, int value)
    {
        if (value < 0)
            clicked.add (id);
    };
    for (const int row : { 10, 11 })
    {
        auto* button = dynamic_cast<ZorSettings::BPC*> (settings.components[row]);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(),
                   row == 10 ? "Click to check for updates" : "Click to open in default browser");
        button->buttonClicked();
    }
    EXPECT_EQ (clicked, juce::StringArray ({ checkUpdates, supportSite }));
    // Clicking the buttons must leave the file byte for byte as it was.
    EXPECT_EQ (home.settingsFile().loadFileAsString(), before);
}

TEST (SettingsPanel, ClosesOnEscapeAndOnClicksOutsideThePanel)
{
    test::ScopedHome home;
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    auto& screen = open.screen();
    auto& settings = *screen.settingsPanel;

    // Whether the panel has hidden itself after its closing animation (polled, so slow runs pass too).
    auto isClosing = [&]
    {
        for (int waited = 0; waited < 3000 && settings.isVisible(); waited += 20)
            test::pumpMessages (20);
        return ! settings.isVisible();
    };
    // Opens the panel and pumps messages for up to 3 seconds until it has slid into
    // cover.shownBounds.
    auto openIt = [&]
    {
        screen.openPanel();
        for (int waited = 0; waited < 3000 && settings.panel->getBounds() != settings.cover.shownBounds;
             waited += 20)
            test::pumpMessages (20);
        ASSERT_TRUE (settings.isVisible());
        ASSERT_EQ (settings.panel->getBounds(), settings.cover.shownBounds);
    };
    // Pumps 600 ms of messages, then reports whether the panel is still shown.
    auto staysOpen = [&]
    {
        test::pumpMessages (600);
        return settings.isVisible();
    };

    openIt();
    // Shift+Escape must not close the panel. Plain Escape starts the close, yet keyPressed returns
    // false for it.
    settings.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
                         nullptr);
    EXPECT_TRUE (staysOpen());
    EXPECT_FALSE (settings.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_TRUE (isClosing());

    struct Click
    {
        int x, y;
        bool closes;
    };
    // The clicks are in cover coordinates. Clicks at x = 50 and x = 700 close the panel while x =
    // 699 does not, so the panel ends just before x = 700. (300, 200) lies inside it and (300,
    // 400) below it.
    for (const auto& click : { Click { 50, 300, true }, Click { 700, 100, true }, Click { 699, 100, false },
                               Click { 300, 200, false }, Click { 300, 400, true } })
    {
        openIt();
        settings.mouseUp (test::mouseEvent (settings.cover, { click.x, click.y }));
        // A closing click must make isClosing() true. For any other click staysOpen() must be
        // true, so ! staysOpen() must equal false.
        EXPECT_EQ (click.closes ? isClosing() : ! staysOpen(), click.closes) << click.x << ", " << click.y;
        // Closing and waiting resets the panel before the next click, whatever this click did.
        settings.close();
        isClosing();
    }
}

TEST (SettingsPanel, Screenshot)
{
    test::ScopedHome home;
    ZorTaveloAudioProcessor processor;
    OpenEditor open (processor);
    open.screen().openPanel();
    // Waits until the desktop animator is idle, so the panel is rendered at rest.
    ASSERT_TRUE (test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    const auto image = test::render (*open.editor);

    // The rows at the top, over the dimmed screen; the first row's box (Show analyzer) is ticked, the tenth
    // (Use OpenGL) is not.
    const juce::Colour nameGround { 0xff433844 }, valueGround { 0xff473a47 }, dimmed { 0xff080709 };
    // Fixed coordinates in the 800-wide default editor: the dimmed screen on both sides of the
    // panel and points in the first and tenth rows.
    test::expectPixels (image, { { { 50, 300 }, dimmed, "the screen left of the panel" },
                                 { { 750, 300 }, dimmed, "the screen right of the panel" },
                                 { { 103, 3 }, nameGround, "the first row's name" },
                                 { { 303, 3 }, valueGround, "the first row's value" },
                                 { { 313, 14 }, juce::Colours::white, "the tick of the first row" },
                                 { { 313, 284 }, valueGround, "the empty box of the tenth row" } });
    EXPECT_TRUE (test::savePng (image, "settings-panel"));
}
} // namespace
