/*
 * Drives the plug-in processor and its EQ engine with test sines and checks the output either
 * bit-for-bit or by measured level. The SignalChain fixture prepares one processor at 48 kHz with
 * 256-sample blocks. Tests change the engine directly or through the host parameters, then feed
 * buffers through test::processInBlocks, so filter state carries over from one call to the next
 * within a test. Other tests build a second processor with the same settings as a reference, or
 * call prepareToPlay again to see when the engine is replaced and what survives that.
 */
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/HostListener.h"
#include "support/MessageLoop.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Each test gets its own processor, prepared in SetUp. A test that prepares again with another
// rate or block size may get a new engine, so it must fetch engine() again afterwards.
class SignalChain : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (sampleRate, blockSize); }

    // Looks the engine up on every call instead of caching it, so a call made after a new
    // prepareToPlay reaches the replacement.
    EQEngine& engine() { return *processor.getEngine(); }

    // Output for a test sine with a different content on each channel.
    juce::AudioBuffer<float> run (int numChannels = 2, int numSamples = 4096)
    {
        auto buffer = test::makeSine (997.0, sampleRate, numSamples, numChannels);
        // The right channel is scaled by -0.5 so the two channels differ, and a chain that mixed
        // or copied one channel into the other would change the output.
        if (numChannels > 1)
            buffer.applyGain (1, 0, numSamples, -0.5f);
        // The buffer is processed in place, in 256-sample pieces, so each call continues from the
        // filter state the previous call left.
        test::processInBlocks (processor, buffer, blockSize);
        return buffer;
    }

    // Compares sizes first, then each channel's raw bytes, so no tolerance is allowed: even 0.0f
    // against -0.0f counts as different.
    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                             sizeof (float) * size_t (a.getNumSamples())) != 0)
                return false;
        return true;
    }

    // Builds exactly the input that run feeds in, as the expected output for paths that must leave
    // the audio untouched.
    juce::AudioBuffer<float> unprocessed (int numChannels = 2, int numSamples = 4096)
    {
        auto buffer = test::makeSine (997.0, sampleRate, numSamples, numChannels);
        if (numChannels > 1)
            buffer.applyGain (1, 0, numSamples, -0.5f);
        return buffer;
    }

    // Processes half a second of sine (24000 samples) and measures only samples 12000 to 24000,
    // after the filters have settled. Dividing by 0.5, the test sine's level, makes an untouched
    // signal read 0 dB.
    double gainAt (double frequency)
    {
        auto buffer = test::makeSine (frequency, sampleRate, 24000);
        test::processInBlocks (processor, buffer, blockSize);
        return test::toDecibels (test::measureAmplitude (buffer, 0, frequency, sampleRate, 12000, 24000) /
                                 0.5);
    }

    ZorTaveloAudioProcessor processor;
};

TEST_F (SignalChain, MasterOffPassesAudioBitForBit)
{
    // Band, output gain and high-pass are all set to values that would change the signal, so a
    // bit-for-bit match can only come from the master switch being off.
    engine().setBandActive (1, true);
    engine().setBandGain (1, 12.0f);
    engine().setMasterGain (6.0f);
    engine().setHighPassFrequency (500.0f);
    engine().setMasterActive (false);

    EXPECT_TRUE (sameSamples (run(), unprocessed()));
}

TEST_F (SignalChain, HighAndLowPassAreBypassedExactlyAtTheEndsOfTheRange)
{
    engine().setMasterActive (true);

    // Normalised 0 and 1 are the ends of the range, 20 Hz and 20 kHz. At exactly those values both
    // filters are bypassed, while one hertz inside either end already changes the output.
    processor.parameters[ParameterIndex::hiPassFrequency]->setValue (0.0f);
    processor.parameters[ParameterIndex::loPassFrequency]->setValue (1.0f);
    EXPECT_EQ (engine().getSettings().hiPassFrequency, 20.0f);
    EXPECT_EQ (engine().getSettings().loPassFrequency, 20000.0f);
    EXPECT_TRUE (sameSamples (run(), unprocessed()));

    engine().setHighPassFrequency (21.0f);
    EXPECT_FALSE (sameSamples (run(), unprocessed()));

    engine().setHighPassFrequency (20.0f);
    engine().setLowPassFrequency (19999.0f);
    EXPECT_FALSE (sameSamples (run(), unprocessed()));
}

TEST_F (SignalChain, OutputGainAndBandsFollowTheMasterSwitch)
{
    engine().setMasterActive (true);
    engine().setMasterGain (-6.0f);
    // Only the output gain acts here, giving -6 dB at 1 kHz.
    EXPECT_NEAR (gainAt (1000.0), -6.0, 0.01);

    engine().setBandActive (1, true);
    engine().setBandGain (1, 6.0f); // band 2 at 1 kHz
    // The band's +6 dB cancels the output gain's -6 dB, leaving about 0 dB.
    EXPECT_NEAR (gainAt (1000.0), 0.0, 0.02);

    // An inactive band keeps following its settings, so it sounds right the moment it is switched on.
    engine().setBandActive (2, false);
    engine().setBandFrequency (2, 1000.0f);
    engine().setBandGain (2, -12.0f);
    engine().setBandActive (2, true);
    // Band 3 was moved to 1 kHz while off, and once switched on its -12 dB adds to the 0 dB from
    // before.
    EXPECT_NEAR (gainAt (1000.0), -12.0, 0.02);
}

TEST_F (SignalChain, SoloHearsOneBandAsItsSubstituteType)
{
    auto& e = engine();
    e.setMasterActive (true);
    e.setBandActive (0, false);
    e.setBandActive (2, true);
    e.setBandGain (2, 12.0f);
    e.setBandActive (1, true);
    e.setBandFrequency (1, 1000.0f);
    e.setBandGain (1, 12.0f);

    // setBandSolo returns the band that is soloed afterwards, or -1 when none is.
    EXPECT_EQ (e.setBandSolo (1, true), 1);
    EXPECT_EQ (e.getBand (1).type, 5);        // Peak becomes BandPass
    EXPECT_NEAR (gainAt (1000.0), 0.0, 0.02); // gain ignored, band 3 skipped
    // The band-pass around 1 kHz leaves 250 Hz more than 10 dB down.
    EXPECT_LT (gainAt (250.0), -10.0);

    EXPECT_EQ (e.setBandSolo (1, true), 1); // soloing it again keeps the type it had
    EXPECT_EQ (e.setBandSolo (1, false), -1);
    EXPECT_EQ (e.getBand (1).type, 0);
    EXPECT_GT (gainAt (1000.0), 12.5); // band 2's peak, plus band 3 again

    EXPECT_EQ (e.setBandSolo (0, true), 0);
    EXPECT_EQ (e.getBand (0).type, 3); // Lo-Shelf becomes Lo-Pass
    // Soloing a second band ends the first one's solo: band 1 gets its shelf type back and loses
    // its solo flag.
    EXPECT_EQ (e.setBandSolo (3, true), 3);
    EXPECT_EQ (e.getBand (0).type, 1);
    EXPECT_FALSE (e.getBand (0).solo);
    EXPECT_EQ (e.getBand (3).type, 4); // Hi-Shelf becomes Hi-Pass

    e.setBandType (1, 0); // any type change ends every solo
    EXPECT_EQ (e.getSoloBand(), -1);
    EXPECT_EQ (e.getBand (3).type, 2);
    EXPECT_FALSE (e.getBand (3).solo);
    // getFilterTypeName gives an empty name for any index outside the six types, on either side.
    EXPECT_EQ (EQEngine::getFilterTypeName (6), "");
    EXPECT_EQ (EQEngine::getFilterTypeName (-1), "");
    EXPECT_EQ (EQEngine::getFilterTypeName (5), "BandPass");
}

TEST_F (SignalChain, SwitchingOffClearsFilterHistory)
{
    engine().setMasterActive (true);
    engine().setBandActive (1, true);
    engine().setBandGain (1, 12.0f);
    // This first run leaves history in the filters. Switching the master off and on must clear it,
    // so the next run matches a fresh processor fed the same input from silence.
    run();

    engine().setMasterActive (false);
    engine().setMasterActive (true);
    const auto afterRestart = run();

    // The fresh processor gets the same settings but has never processed anything.
    ZorTaveloAudioProcessor fresh;
    fresh.prepareToPlay (sampleRate, blockSize);
    fresh.getEngine()->setMasterActive (true);
    fresh.getEngine()->setBandActive (1, true);
    fresh.getEngine()->setBandGain (1, 12.0f);
    auto fromSilence = unprocessed();
    test::processInBlocks (fresh, fromSilence, blockSize);

    EXPECT_TRUE (sameSamples (afterRestart, fromSilence));
}

TEST_F (SignalChain, MonoBufferIsProcessedAsTwoEqualChannels)
{
    engine().setMasterActive (true);
    engine().setBandActive (0, true);
    engine().setBandGain (0, 9.0f);

    // A one-channel buffer goes through the processor that was prepared for stereo.
    auto mono = unprocessed (1);
    test::processInBlocks (processor, mono, blockSize);

    ZorTaveloAudioProcessor stereoProcessor;
    stereoProcessor.prepareToPlay (sampleRate, blockSize);
    stereoProcessor.getEngine()->setMasterActive (true);
    stereoProcessor.getEngine()->setBandActive (0, true);
    stereoProcessor.getEngine()->setBandGain (0, 9.0f);
    // The stereo reference gets the same sine on both channels, without unprocessed()'s inverted
    // right channel. Its left must therefore equal the mono output, and its right must equal its
    // left.
    auto stereo = test::makeSine (997.0, sampleRate, 4096, 2);
    test::processInBlocks (stereoProcessor, stereo, blockSize);

    EXPECT_EQ (std::memcmp (mono.getReadPointer (0), stereo.getReadPointer (0), sizeof (float) * 4096), 0);
    EXPECT_EQ (std::memcmp (stereo.getReadPointer (0), stereo.getReadPointer (1), sizeof (float) * 4096), 0);
}

// The engine processes one or two channels: those layouts are accepted, with the input matching the
// output, and every other is refused.
TEST_F (SignalChain, OnlyMonoAndStereoWithMatchingInputAreAccepted)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::create7point1(), Set::create7point1(), false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false },
        { Set::discreteChannels (8), Set::discreteChannels (8), false },
    };

    // Each case is one input bus and one output bus, and the streamed text names the failing pair.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " to " << c.output.getDescription();
    }
}

// With a mono layout, every stage runs on the one channel as on the left of a stereo pair fed the same.
TEST_F (SignalChain, MonoLayoutSoundsLikeTheLeftOfStereo)
{
    juce::AudioProcessor::BusesLayout monoLayout;
    monoLayout.inputBuses.add (juce::AudioChannelSet::mono());
    monoLayout.outputBuses.add (juce::AudioChannelSet::mono());
    ZorTaveloAudioProcessor mono;
    ASSERT_TRUE (mono.setBusesLayout (monoLayout));
    ZorTaveloAudioProcessor stereo;

    // Both processors get identical settings; only the mono one has had its layout changed.
    for (auto* p : { &mono, &stereo })
    {
        p->prepareToPlay (sampleRate, blockSize);
        auto& e = *p->getEngine();
        e.setMasterActive (true);
        e.setBandActive (1, true);
        e.setBandGain (1, 6.0f);
        e.setHighPassFrequency (200.0f);
    }
    EXPECT_EQ (mono.getTotalNumInputChannels(), 1);
    EXPECT_EQ (mono.getTotalNumOutputChannels(), 1);

    const int length = 48000;
    auto monoBuffer = test::makeSine (997.0, sampleRate, length, 1);
    auto stereoBuffer = test::makeSine (997.0, sampleRate, length, 2);
    test::processInBlocks (mono, monoBuffer, blockSize);
    test::processInBlocks (stereo, stereoBuffer, blockSize);

    EXPECT_TRUE (test::allFinite (monoBuffer));
    EXPECT_GT (monoBuffer.getMagnitude (0, length / 2, length / 2), 0.1f);
    // Compares a spread of samples, every 61st from a quarter of the way in, within 1e-4 rather
    // than exactly.
    for (int i = length / 4; i < length; i += 61)
        ASSERT_NEAR (monoBuffer.getSample (0, i), stereoBuffer.getSample (0, i), 1.0e-4f) << i;

    // The preamp's convolution takes the single channel too, before and after its response has loaded.
    mono.getEngine()->setPreampType (3);
    // Each round is 48000 samples, one second at 48 kHz, and every round must stay finite and
    // clearly audible.
    for (int second = 0; second < 3; ++second)
    {
        monoBuffer = test::makeSine (997.0, sampleRate, length, 1);
        test::processInBlocks (mono, monoBuffer, blockSize);
        ASSERT_TRUE (test::allFinite (monoBuffer));
        EXPECT_GT (monoBuffer.getMagnitude (0, length / 2, length / 2), 0.1f);
    }
}

TEST_F (SignalChain, ChannelsBeyondTheStereoPairPassUnchanged)
{
    engine().setMasterActive (true);
    // -12 dB is a factor of about 0.251, which the check below takes as 0.25 within 0.01.
    engine().setMasterGain (-12.0f);

    // With three channels and the engine called directly, the third channel must come back
    // byte-for-byte unchanged.
    auto buffer = test::makeSine (997.0, sampleRate, 1024, 3);
    const auto input = buffer;
    engine().processBlock (buffer);

    EXPECT_NEAR (buffer.getMagnitude (1, 0, 1024), input.getMagnitude (1, 0, 1024) * 0.25f, 0.01f);
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (2), input.getReadPointer (2), sizeof (float) * 1024), 0);

    // A buffer with no channels must go through without a crash; there is nothing to check beyond
    // that.
    juce::AudioBuffer<float> noChannels (0, 64);
    engine().processBlock (noChannels);
}

TEST_F (SignalChain, HostBypassLeavesAudioUntouched)
{
    engine().setMasterActive (true);
    engine().setMasterGain (-12.0f);

    auto buffer = unprocessed (2, 1000); // longer than a prepared block
    juce::MidiBuffer midi;
    // The whole 1000 samples go to the bypass path in one call while -12 dB of output gain is set,
    // and none of that gain may reach the audio.
    processor.processBlockBypassed (buffer, midi);

    EXPECT_TRUE (sameSamples (buffer, unprocessed (2, 1000)));
}

TEST_F (SignalChain, FrequenciesAtOrAboveNyquistStayStable)
{
    // Preparing at a new rate replaces the engine, which is why the engine reference is taken only
    // afterwards.
    processor.prepareToPlay (32000.0, blockSize);
    auto& e = engine();
    e.setMasterActive (true);
    e.setLowPassFrequency (19999.0f); // above the 16 kHz Nyquist frequency
    for (int band = 0; band < 4; ++band)
    {
        e.setBandActive (band, true);
        e.setBandFrequency (band, 20000.0f);
        e.setBandGain (band, 12.0f);
    }
    processor.parameters[ParameterIndex::hiPassFrequency]->setValue (1.5f); // far above Nyquist

    EXPECT_EQ (e.getSettings().bands[0].frequency, 20000.0f); // stored as given
    // The normalised-to-hertz mapping is linear and unclamped: 1.5 × 19980 + 20 = 29990 Hz, far
    // above the 16 kHz Nyquist frequency.
    EXPECT_EQ (e.getSettings().hiPassFrequency, 1.5f * 19980.0f + 20.0f);

    auto buffer = test::makeSine (1000.0, 32000.0, 32000);
    test::processInBlocks (processor, buffer, blockSize);
    EXPECT_TRUE (test::allFinite (buffer));
    // Four bands at +12 dB may raise the level, but a magnitude below 10 shows that no filter has
    // run away.
    EXPECT_LT (buffer.getMagnitude (0, 16000, 16000), 10.0f);
}

TEST_F (SignalChain, SilentGainsAndWildHostValuesKeepTheAudioFinite)
{
    engine().setMasterActive (true);
    for (int band = 0; band < 4; ++band)
    {
        engine().setBandActive (band, true);
        const auto gain = static_cast<size_t> (ParameterIndex::firstBandGain + band);
        processor.parameters[gain]->setValue (-2.0f); // -120 dB: a linear gain of 0
    }
    EXPECT_EQ (engine().getBand (0).gain, 0.0f);

    auto buffer = unprocessed();
    test::processInBlocks (processor, buffer, blockSize);
    EXPECT_TRUE (test::allFinite (buffer));

    // Every parameter, not only the gains, gets the same out-of-range value, both huge and
    // modestly beyond the normalised range.
    for (const float wild : { 1.0e30f, -1.0e30f, 50.0f, -50.0f })
    {
        for (auto* parameter : processor.parameters)
            parameter->setValue (wild);
        buffer = unprocessed();
        test::processInBlocks (processor, buffer, blockSize);
        EXPECT_TRUE (test::allFinite (buffer)) << wild;
    }
}

// A NaN or an infinity from upstream is heard as silence: it never reaches a filter history, a level
// follower or the analyzer, so the audio and the meters are right again within the next block.
TEST_F (SignalChain, SamplesThatAreNotNumbersAreSilenceAndLeaveNoTrace)
{
    engine().setMasterActive (true);
    engine().setBandActive (1, true);
    engine().setBandGain (1, 6.0f);

    ZorTaveloAudioProcessor reference;
    reference.prepareToPlay (sampleRate, blockSize);
    reference.getEngine()->setMasterActive (true);
    reference.getEngine()->setBandActive (1, true);
    reference.getEngine()->setBandGain (1, 6.0f);

    juce::AudioBuffer<float> poison (2, blockSize);
    poison.clear();
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN() };
    // Every third sample gets one of the four bad values, on alternating channels, cycling through
    // the list.
    for (int i = 0; i < blockSize; i += 3)
        poison.setSample (i % 2, i, bad[static_cast<size_t> (i) % std::size (bad)]);

    juce::MidiBuffer midi;
    processor.processBlock (poison, midi);
    EXPECT_TRUE (test::allFinite (poison));
    // The reference processes a silent block at the same point, so both processors have seen the
    // same number of blocks before the sine.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    reference.processBlock (silence, midi);

    const auto sine = unprocessed();
    auto heard = sine, expected = sine;
    test::processInBlocks (processor, heard, blockSize);
    test::processInBlocks (reference, expected, blockSize);
    EXPECT_TRUE (sameSamples (heard, expected)) << "the poisoned block left a trace in the filters";

    // Every meter must be finite and exactly equal to the reference's, which never saw the
    // poisoned block.
    for (int m = 0; m < MeterBank::numMeters; ++m)
    {
        const float value = engine().getMeters().getValue (static_cast<MeterBank::Meter> (m));
        EXPECT_TRUE (std::isfinite (value)) << "meter " << m;
        EXPECT_EQ (value, reference.getEngine()->getMeters().getValue (static_cast<MeterBank::Meter> (m)))
            << "meter " << m;
    }
}

TEST (EngineReplacement, SameConfigurationKeepsTheEngineAndItsState)
{
    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto* engine = processor.getEngine();
    engine->setBandSolo (2, true);

    // Same rate and same block size: the engine and its solo stay.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getEngine(), engine);
    EXPECT_EQ (engine->getSoloBand(), 2);

    // A new block size builds a new engine, which starts with no band soloed.
    processor.prepareToPlay (48000.0, 256);
    EXPECT_NE (processor.getEngine(), engine);
    EXPECT_EQ (processor.getEngine()->getSoloBand(), -1);

    // Unusable rates are refused rather than building an engine for them.
    auto* current = processor.getEngine();
    processor.prepareToPlay (0.0, 256);
    processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 256);
    EXPECT_EQ (processor.getEngine(), current);
}

// A new engine takes every value from the host parameters and writes none of them back: the host hears
// nothing, so nothing it has just set can be undone.
TEST (EngineReplacement, ReappliesEveryParameterAndTellsTheHostNothing)
{
    ZorTaveloAudioProcessor processor;
    // Every parameter is set before the listener is attached, so these changes are not counted as
    // host notifications.
    for (auto* parameter : processor.parameters)
        parameter->setValue (0.6f);
    const auto settingsBefore = processor.getEngine()->getSettings();

    test::HostListener host (processor);

    // Both the rate and the block size differ from the first prepare, forcing a new engine.
    processor.prepareToPlay (96000.0, 128);

    EXPECT_EQ (processor.numLiveEngines(), 1u) << "the replaced engine is freed within the prepare";
    EXPECT_TRUE (host.changes.empty());
    // haveSameBytes compares the two settings objects byte for byte, so every value must carry
    // over unchanged.
    EXPECT_TRUE (haveSameBytes (processor.getEngine()->getSettings(), settingsBefore));
}

// A host restores a state right after preparing the plug-in from another thread: the engine replacement
// has finished on the host's thread, nothing of it is left for the message thread, and every restored
// value stays with the host hearing nothing since the restore.
TEST (EngineReplacement, ARestoreAfterAPrepareFromAnotherThreadStays)
{
    constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };
    ZorTaveloAudioProcessor processor;
    // A fixed seed makes every run of the test use the same random values.
    juce::Random random (21);

    for (int round = 0; round < 12; ++round)
    {
        // Rate and block size change every round; round 4, for example, gives 48000 Hz and 132
        // samples. Each prepare therefore replaces the engine, and does so on a thread other than
        // this one.
        std::thread host ([&] { processor.prepareToPlay (rates[round % 3], 128 + round); });
        host.join();
        ASSERT_EQ (processor.numLiveEngines(), 1u);

        for (auto* parameter : processor.parameters)
            parameter->setValue (random.nextFloat());
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // Holds the normalised values the saved state was taken with.
        std::vector<float> saved;
        for (auto* parameter : processor.parameters)
            saved.push_back (parameter->getValue());

        // Scrambled, so the restore has to change every value back.
        for (auto* parameter : processor.parameters)
            parameter->setValue (random.nextFloat());
        test::HostListener heard (processor);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // Runs the message loop for 5 ms, so any work posted to the message thread gets its chance
        // to undo a value or notify the host before the checks.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        for (size_t i = 0; i < saved.size(); ++i)
            ASSERT_EQ (processor.parameters[i]->getValue(), saved[i])
                << "round " << round << ", parameter " << i;
        EXPECT_TRUE (heard.changes.empty());
        const auto settings = processor.getEngine()->getSettings();
        // The engine's settings, in real units, must match the saved normalised values mapped back
        // through realFromNormalised.
        for (int i = 0; i < ParameterIndex::count; ++i)
            ASSERT_EQ (realParameterValue (settings, i),
                       realFromNormalised (i, saved[static_cast<size_t> (i)]));
    }
}

} // namespace

namespace
{
// The output gain is silence at -100 dB and below; just above, a level that small is still heard.
TEST_F (SignalChain, OutputGainAtOrBelowMinus100DecibelsIsSilence)
{
    engine().setMasterActive (true);
    struct Case
    {
        float decibels;
        bool silent;
    };
    // The first three cases must be exactly silent, while -99 dB must still measure as -99 dB
    // within 0.05.
    for (const auto& c :
         { Case { -100.0f, true }, Case { -150.0f, true }, Case { -1.0e30f, true }, Case { -99.0f, false } })
    {
        engine().setMasterGain (c.decibels);
        if (c.silent)
        {
            const auto output = run();
            EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f) << c.decibels << " dB";
        }
        else
        {
            // gainAt measures at 1 kHz, where with no band active only the output gain acts.
            EXPECT_NEAR (gainAt (1000.0), c.decibels, 0.05) << c.decibels << " dB";
        }
    }
}
} // namespace
