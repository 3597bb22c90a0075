/*
 * Tests how the processor saves and restores its state. A saved state is a container: a four-byte
 * magic word, a little-endian length, that many bytes of XML and a trailing zero byte. The XML has
 * a ZorPRESET root with PARAM elements in parameter order. containerFor builds such containers by
 * hand around arbitrary XML, and load passes them to setStateInformation. This lets the tests
 * check which documents change the engine's settings, which are refused whole, and that the
 * fuzzer's seeds leave the audio finite.
 */
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/FuzzCorpus.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

namespace
{
namespace index = ParameterIndex;

// Writes the magic word, the given length field, the text and a terminating zero. The length may
// disagree with the text, so broken containers can be built.
juce::MemoryBlock containerFor (const juce::String& xml, int lengthField)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (lengthField);
    out << xml;
    out.writeByte (0);
    return block;
}

juce::MemoryBlock containerFor (const juce::String& xml)
{
    // The matching length is the UTF-8 byte count of the XML, without the trailing zero.
    return containerFor (xml, static_cast<int> (xml.getNumBytesAsUTF8()));
}

void load (ZorTaveloAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

TEST (SavedState, DocumentLayoutAfterConstruction)
{
    ZorTaveloAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    const auto* bytes = static_cast<const juce::uint8*> (state.getData());
    // More than the 8 header bytes plus the trailing zero, so there is text to read.
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // 8 header bytes, then length bytes of text, then 1 terminating zero, with nothing after it.
    EXPECT_EQ (state.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    const auto text =
        juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (length));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZorPRESET");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 23);
    // The raw text is checked as well because parsing hides attribute order and quoting.
    EXPECT_TRUE (text.contains ("<PARAM ID=\"band1_freq\" ValueFloat=\"")) << text;

    struct Expected
    {
        int index;
        const char* id;
        const char* valueFloat;
        int valueMidi;
        const char* name;
    };
    // The defaults after construction: for example, lopass_freq sits at 1.0, which is MIDI step
    // 127, and band4_type sits at 1.
    const Expected rows[] = { { index::masterActive, "master_active", "0.0", 0, "Active" },
                              { index::band4Type, "band4_type", "1.0", 1, "Band 4 Type" },
                              { index::loPassFrequency, "lopass_freq", "1.0", 127, "LoPass Freq" },
                              { index::preampType, "preamp_type", "0.0", 0, "Preamp Type" } };
    for (const auto& row : rows)
    {
        // Child elements follow the parameter index order, so row.index picks the element
        // directly. The element's text is the parameter's display name.
        const auto* element = xml->getChildElement (row.index);
        EXPECT_EQ (element->getTagName(), "PARAM");
        EXPECT_EQ (element->getAttributeName (0), "ID");
        EXPECT_EQ (element->getAttributeName (1), "ValueFloat");
        EXPECT_EQ (element->getAttributeName (2), "ValueMidi");
        EXPECT_EQ (element->getStringAttribute ("ID"), row.id);
        EXPECT_EQ (element->getStringAttribute ("ValueFloat"), row.valueFloat);
        EXPECT_EQ (element->getIntAttribute ("ValueMidi"), row.valueMidi);
        EXPECT_EQ (element->getAllSubText(), row.name);
    }
}

TEST (SavedState, MidiValuesAreTruncatedInSinglePrecision)
{
    ZorTaveloAudioProcessor processor;
    processor.parameters[index::masterGain]->setValue (0.5f);
    processor.parameters[index::preampType]->setValue (0.375f);
    processor.parameters[index::firstBandActive + 1]->setValue (1.0f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    // The expected values match truncating the value times the top step: 0.5 × 127 = 63.5 gives
    // 63, 0.375 × 7 = 2.625 gives 2, and a switch at 1.0 gives 1.
    EXPECT_EQ (xml->getChildElement (index::masterGain)->getIntAttribute ("ValueMidi"), 63);
    EXPECT_EQ (xml->getChildElement (index::preampType)->getIntAttribute ("ValueMidi"), 2);
    EXPECT_EQ (xml->getChildElement (index::firstBandActive + 1)->getIntAttribute ("ValueMidi"), 1);
}

TEST (SavedState, SavingAndLoadingReproducesEveryValue)
{
    ZorTaveloAudioProcessor source;
    // 0.013 × i + 0.1 gives each parameter a different value, from 0.1 upwards.
    for (size_t i = 0; i < ParameterIndex::count; ++i)
        source.parameters[i]->setValue (0.013f * float (i) + 0.1f);

    juce::MemoryBlock state;
    source.getStateInformation (state);

    ZorTaveloAudioProcessor copy;
    load (copy, state);
    for (size_t i = 0; i < ParameterIndex::count; ++i)
        EXPECT_EQ (copy.parameters[i]->getValue(), source.parameters[i]->getValue()) << i;
    // Beyond the parameter values, the engine's settings must also match byte for byte.
    EXPECT_TRUE (haveSameBytes (copy.getEngine()->getSettings(), source.getEngine()->getSettings()));
}

struct ReadingCase
{
    const char* name;
    const char* xml;
    // Receives the settings from before and after loading. Cases that expect a change take after
    // by value so they can undo that change.
    std::function<void (const EQSettings& before, const EQSettings& after)> check;
};

TEST (SavedState, ReadingFollowsTheDocumentRules)
{
    // For documents that must be refused whole, the settings stay byte-identical.
    const auto unchanged = [] (const EQSettings& before, const EQSettings& after)
    { EXPECT_TRUE (haveSameBytes (before, after)); };

    const ReadingCase cases[] = {
        { "only band 2 gain", R"(<ZorPRESET><PARAM ID="band2_gain" ValueFloat="0.75"/></ZorPRESET>)",
          [] (const EQSettings& before, EQSettings after)
          {
              // A band gain of 0.75 reads as +12 dB.
              EXPECT_FLOAT_EQ (after.bands[1].gain, 12.0f);
              // after is a copy, so the single expected change is undone and everything else must
              // equal before.
              after.bands[1].gain = before.bands[1].gain;
              EXPECT_TRUE (haveSameBytes (before, after));
          } },
        { "tag case ignored, attribute case not",
          R"(<zorpreset><param ID="band3_gain" ValueFloat="0.25"/><PARAM id="band2_gain" ValueFloat="1"/></zorpreset>)",
          [] (const EQSettings&, const EQSettings& after)
          {
              // Lower-case tags still match, so band 3 reads 0.25 as −12 dB. The lower-case id
              // attribute does not match, so band 2 keeps its default of 0 dB.
              EXPECT_FLOAT_EQ (after.bands[2].gain, -12.0f);
              EXPECT_FLOAT_EQ (after.bands[1].gain, 0.0f);
          } },
        { "missing ValueFloat reads as 0", R"(<ZorPRESET><PARAM ID="master_gain"/></ZorPRESET>)",
          [] (const EQSettings&, const EQSettings& after) { EXPECT_FLOAT_EQ (after.masterGain, -12.0f); } },
        { "last duplicate wins, unknown ids and elements are skipped",
          R"(<ZorPRESET><PARAM ID="preamp_type" ValueFloat="0.25"/><PROGRAM ID="band1_q" ValueFloat="1"/>)"
          R"(<PARAM ID="Band1_q" ValueFloat="1"/><PARAM ID="preamp_type" ValueFloat="0.5"/></ZorPRESET>)",
          [] (const EQSettings& before, const EQSettings& after)
          {
              // The second preamp_type, 0.5, overrides the first, 0.25, and gives row 4. The
              // PROGRAM element and the Band1_q id leave q untouched.
              EXPECT_EQ (after.preampType, 4);
              EXPECT_EQ (after.bands[0].q, before.bands[0].q);
          } },
        { "values outside 0..1 apply as they are",
          R"(<ZorPRESET><PARAM ID="band1_freq" ValueFloat="-0.0005"/><PARAM ID="preamp_type" ValueFloat="3"/></ZorPRESET>)",
          [] (const EQSettings&, const EQSettings& after)
          {
              // Frequency maps 0..1 onto 20 Hz..20 kHz, so −0.0005 gives 20 − 9.99 = 10.01 Hz,
              // below the range.
              EXPECT_FLOAT_EQ (after.bands[0].frequency, -0.0005f * 19980.0f + 20.0f);
              // A preamp value of 3 still lands on the last row, 7.
              EXPECT_EQ (after.preampType, 7);
          } },
        { "values no float can hold are refused",
          R"(<ZorPRESET><PARAM ID="master_gain" ValueFloat="nan"/><PARAM ID="band1_gain" ValueFloat="inf"/>)"
          R"(<PARAM ID="band2_gain" ValueFloat="1e308"/><PARAM ID="band3_gain" ValueFloat="-1e39"/></ZorPRESET>)",
          unchanged },
        { "exponents too long for an int saturate: beyond float range refused, below it zero",
          R"(<ZorPRESET><PARAM ID="band2_gain" ValueFloat="1e99999999999"/>)"
          R"(<PARAM ID="master_gain" ValueFloat="1e-99999999999"/></ZorPRESET>)",
          [] (const EQSettings& before, EQSettings after)
          {
              // 1e-99999999999 reads as 0, which puts master gain at −12 dB. 1e99999999999 is
              // refused like the nan, inf, 1e308 and −1e39 of the case before it, and band 2 stays
              // unchanged.
              EXPECT_FLOAT_EQ (after.masterGain, -12.0f);
              after.masterGain = before.masterGain;
              EXPECT_TRUE (haveSameBytes (before, after));
          } },
        { "an attribute name the framework refuses",
          R"(<ZorPRESET><PARAM ID="band2_gain" ValueFloat="0.75" 1st="x"/></ZorPRESET>)", unchanged },
        { "a processing instruction inside an element, followed by text",
          R"(<ZorPRESET><PARAM ID="band2_gain" ValueFloat="0.75"/><?x y?>text</ZorPRESET>)", unchanged },
        { "a declaration of another encoding",
          R"(<?xml version="1.0" encoding="ISO-8859-1"?><ZorPRESET><PARAM ID="band2_gain" ValueFloat="0.75"/></ZorPRESET>)",
          unchanged },
        { "another root element", R"(<OtherPRESET><PARAM ID="band2_gain" ValueFloat="0.75"/></OtherPRESET>)",
          unchanged },
        { "not XML", "this is not a document", unchanged },
        { "a document type with entities",
          R"(<?xml version="1.0"?><!DOCTYPE z [<!ENTITY a "0.75">]><ZorPRESET><PARAM ID="band2_gain" ValueFloat="&a;"/></ZorPRESET>)",
          unchanged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh processor so that no document sees an earlier one's changes.
        ZorTaveloAudioProcessor processor;
        const auto before = processor.getEngine()->getSettings();
        load (processor, containerFor (c.xml));
        c.check (before, processor.getEngine()->getSettings());
    }
}

TEST (SavedState, BrokenContainersChangeNothing)
{
    const juce::String xml = R"(<ZorPRESET><PARAM ID="band2_gain" ValueFloat="0.75"/></ZorPRESET>)";
    auto wrongMagic = containerFor (xml);
    // Corrupts only the first byte of the magic word.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // The cases are a zero length, a negative length, a wrong magic word and a bare header with no
    // text. Each must leave band 2 at its default of 0 dB rather than the document's +12 dB.
    const juce::MemoryBlock cases[] = { containerFor (xml, 0), containerFor (xml, -1), wrongMagic,
                                        juce::MemoryBlock (containerFor (xml).getData(), 8) };
    for (const auto& block : cases)
    {
        ZorTaveloAudioProcessor processor;
        load (processor, block);
        EXPECT_FLOAT_EQ (processor.getEngine()->getSettings().bands[1].gain, 0.0f);
    }

    // A length field beyond the data reads what is there.
    ZorTaveloAudioProcessor processor;
    load (processor, containerFor (xml, 1 << 30));
    // Band 2 reaching +12 dB shows the document was applied despite the oversized length field.
    EXPECT_FLOAT_EQ (processor.getEngine()->getSettings().bands[1].gain, 12.0f);

    // A null pointer with zero size must return without crashing the test.
    processor.setStateInformation (nullptr, 0);
}

// Every blob of the fuzzer's seed corpus, crafted or found, leaves the plug-in running with sane audio.
TEST (SavedState, CraftedBlobsLeaveSaneAudio)
{
    const auto files = test::fuzzCorpus ("state");
    // At least 15 seeds are required, so an empty corpus fails instead of passing with nothing
    // checked.
    ASSERT_GE (files.size(), 15);

    // One processor for all of them, reset before each as the fuzzer does.
    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock blob;
        file.loadFileAsData (blob);

        processor.setCurrentProgram (0);
        load (processor, blob);
        // The master switch is forced on after each load so the sine passes through the EQ with
        // whatever settings the blob left.
        processor.getEngine()->setMasterActive (true);

        auto buffer = test::makeSine (1000.0, 48000.0, 4096);
        test::processInBlocks (processor, buffer, 512);
        // Finite output is the whole check: any NaN or infinity produced from a loaded setting
        // fails that blob.
        EXPECT_TRUE (test::allFinite (buffer));
    }
}
} // namespace
