// Each filter type's response, measured with sines through the whole processor and compared with an
// independent double-precision evaluation of its design formula.
#include "plugin/ZorTaveloAudioProcessor.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstring>

namespace
{
// The first four values are cast directly to band indices, so band1 to band4 must stay first and
// in order.
enum class Stage
{
    band1,
    band2,
    band3,
    band4,
    highPass,
    lowPass,
    soloedBand3
};

struct FilterCase
{
    const char* name;
    Stage stage;
    int type; // code of the design the stage runs
    float frequency;
    float gainDb;
    float q;
};

// Type picks the referenceDesign branch: 0 to 2 the peak and shelf forms, 3 and 4 the low-pass and
// high-pass, any other value the band-pass form.
const FilterCase filterCases[] = {
    { "PeakBoost", Stage::band2, 0, 1000.0f, 6.0f, 1.0f },
    { "PeakNarrowCut", Stage::band3, 0, 250.0f, -12.0f, 4.0f },
    { "LowShelfBoost", Stage::band1, 1, 120.0f, 9.0f, 0.7f },
    { "HighShelfCut", Stage::band4, 2, 8500.0f, -6.0f, 1.0f },
    { "LowPass", Stage::lowPass, 3, 5000.0f, 0.0f, 0.5f },
    { "HighPass", Stage::highPass, 4, 200.0f, 0.0f, 0.5f },
    { "SoloedPeakIsBandPass", Stage::soloedBand3, 5, 2000.0f, 12.0f, 2.0f },
};

// The designs, written out again in double precision.
std::array<double, 6> referenceDesign (int type, double f0, double gainDb, double q, double fs)
{
    const double pi = 3.14159265358979323846;
    // Square root of the linear gain; 6 dB gives about 1.413.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * f0 / fs;
    const double c = std::cos (w0), s = std::sin (w0);
    const double alpha = s / (2.0 * q);
    // Used only by the shelf branches.
    const double k = 2.0 * std::sqrt (A) * alpha;

    switch (type)
    {
        case 0:
            // Coefficients come as b0, b1, b2, a0, a1, a2 without dividing by a0; referenceGainDb
            // divides numerator by denominator, so no scaling is needed.
            return { 1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A };
        case 1:
            return { A * ((A + 1) - (A - 1) * c + k), 2 * A * ((A - 1) - (A + 1) * c),
                     A * ((A + 1) - (A - 1) * c - k), (A + 1) + (A - 1) * c + k,
                     -2 * ((A - 1) + (A + 1) * c),    (A + 1) + (A - 1) * c - k };
        case 2:
            return { A * ((A + 1) + (A - 1) * c + k), -2 * A * ((A - 1) + (A + 1) * c),
                     A * ((A + 1) + (A - 1) * c - k), (A + 1) - (A - 1) * c + k,
                     2 * ((A - 1) - (A + 1) * c),     (A + 1) - (A - 1) * c - k };
        default:
            break;
    }

    // Bilinear transform with pre-warping: n = 1 / tan (pi f0 / fs), or tan for the high-pass.
    const double t = std::tan (pi * f0 / fs);
    // For the low-pass n = 1 / tan, so the same norm, a1 and a2 serve both types with the sign of
    // a1 flipped.
    const double n = type == 4 ? t : 1.0 / t;
    // Makes a0 exactly 1 in the returned designs.
    const double norm = 1.0 / (1.0 + n / q + n * n);
    const double a1 = type == 4 ? 2 * norm * (n * n - 1) : 2 * norm * (1 - n * n);
    const double a2 = norm * (1 - n / q + n * n);

    if (type == 3)
        return { norm, 2 * norm, norm, 1, a1, a2 };
    if (type == 4)
        return { norm, -2 * norm, norm, 1, a1, a2 };
    // The band-pass form does not use gainDb.
    return { norm * n / q, 0, -norm * n / q, 1, a1, a2 };
}

double referenceGainDb (const std::array<double, 6>& d, double f, double fs)
{
    // z^-1 on the unit circle at the test frequency.
    const auto z1 = std::polar (1.0, -2.0 * 3.14159265358979323846 * f / fs);
    const auto num = d[0] + d[1] * z1 + d[2] * z1 * z1;
    const auto den = d[3] + d[4] * z1 + d[5] * z1 * z1;
    return test::toDecibels (std::abs (num / den));
}

using ResponseParam = std::tuple<FilterCase, double, int>;

class FilterResponse : public ::testing::TestWithParam<ResponseParam>
{
};

TEST_P (FilterResponse, MatchesDesignFormula)
{
    const auto& [fc, sampleRate, blockSize] = GetParam();

    ZorTaveloAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto& engine = *processor.getEngine();
    engine.setMasterActive (true);

    // Read back from the stored settings so the reference is built from whatever values the engine
    // actually kept.
    float f0 = 0, q = 0, gainDb = 0;
    if (fc.stage == Stage::highPass)
    {
        engine.setHighPassFrequency (fc.frequency);
        f0 = engine.getSettings().hiPassFrequency;
        // Filter cases give 0.5 for these stages too; fc.q is not used here.
        q = 0.5f;
    }
    else if (fc.stage == Stage::lowPass)
    {
        engine.setLowPassFrequency (fc.frequency);
        f0 = engine.getSettings().loPassFrequency;
        q = 0.5f;
    }
    else
    {
        // The soloed case runs band index 2.
        const int band = fc.stage == Stage::soloedBand3 ? 2 : static_cast<int> (fc.stage);
        engine.setBandFrequency (band, fc.frequency);
        engine.setBandGain (band, fc.gainDb);
        engine.setBandQ (band, fc.q);
        engine.setBandActive (band, true);
        if (fc.stage == Stage::soloedBand3)
            engine.setBandSolo (band, true);
        const auto stored = engine.getSettings().bands[band];
        f0 = stored.frequency;
        q = stored.q;
        gainDb = stored.gain;
    }

    const auto design = referenceDesign (fc.type, f0, gainDb, q, sampleRate);
    // Half a second of sine.
    const int length = static_cast<int> (sampleRate / 2);

    for (const double ratio : { 0.25, 0.7, 1.0, 1.4, 4.0 })
    {
        const double f = f0 * ratio;
        // Skips tones near Nyquist; the high shelf at 4 × 8500 Hz is skipped at 44.1 and 48 kHz
        // but measured at 96 kHz.
        if (f >= 0.45 * sampleRate)
            continue;

        const double expectedDb = referenceGainDb (design, f, sampleRate);
        // Deeply attenuated points are not measured.
        if (expectedDb < -50.0)
            continue;

        auto buffer = test::makeSine (f, sampleRate, length);
        const auto input = buffer;
        // The processor is reused across ratios; measuring only the second half lets the previous
        // tone's ringing die out first.
        test::processInBlocks (processor, buffer, blockSize);

        for (int channel = 0; channel < 2; ++channel)
        {
            const double in = test::measureAmplitude (input, channel, f, sampleRate, length / 2, length);
            const double out = test::measureAmplitude (buffer, channel, f, sampleRate, length / 2, length);
            // Both channels within 0.05 dB of the formula.
            EXPECT_NEAR (test::toDecibels (out / in), expectedDb, 0.05)
                << "at " << f << " Hz, channel " << channel;
        }
    }
}

std::string responseCaseName (const ::testing::TestParamInfo<ResponseParam>& param)
{
    // For example "PeakBoost_44100Hz_64".
    return std::string (std::get<0> (param.param).name) + "_" +
           std::to_string (static_cast<int> (std::get<1> (param.param))) + "Hz_" +
           std::to_string (std::get<2> (param.param));
}

// Seven cases at three rates and two block sizes: 42 tests.
INSTANTIATE_TEST_SUITE_P (AllTypes, FilterResponse,
                          ::testing::Combine (::testing::ValuesIn (filterCases),
                                              ::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (64, 480)),
                          responseCaseName);

// Peak and shelf designs go no lower than 2 Hz: a band set below sounds exactly as one at 2 Hz, and one
// set just above does not.
TEST (FilterDesign, PeakAndShelvesAreDesignedAtTwoHertzAtTheLowest)
{
    struct Case
    {
        const char* name;
        int band; // Lo-Shelf, Peak, Peak, Hi-Shelf
        float frequency;
        bool soundsAsAtTwoHertz;
    };
    // True cases must give output bit-identical to the band at 2 Hz; false ones must differ.
    const Case cases[] = {
        { "Lo-Shelf at 1 Hz", 0, 1.0f, true },   { "Peak at 1 Hz", 1, 1.0f, true },
        { "Peak at 0 Hz", 1, 0.0f, true },       { "Peak at -100 Hz", 2, -100.0f, true },
        { "Hi-Shelf at 0.5 Hz", 3, 0.5f, true }, { "Lo-Shelf at 2.5 Hz", 0, 2.5f, false },
        { "Peak at 2.5 Hz", 1, 2.5f, false },    { "Hi-Shelf at 3 Hz", 3, 3.0f, false },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    // A fresh processor per call, so both renders start from the same state; 12 dB makes the band
    // audible on a 5 Hz tone of 0.2 s.
    const auto outputWithBandAt = [] (int band, float frequency)
    {
        ZorTaveloAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        auto& engine = *processor.getEngine();
        engine.setMasterActive (true);
        engine.setBandFrequency (band, frequency);
        engine.setBandGain (band, 12.0f);
        engine.setBandActive (band, true);
        auto buffer = test::makeSine (5.0, sampleRate, 9600);
        test::processInBlocks (processor, buffer, blockSize);
        return buffer;
    };

    for (const auto& c : cases)
    {
        const auto heard = outputWithBandAt (c.band, c.frequency);
        const auto atTwoHertz = outputWithBandAt (c.band, 2.0f);
        // Guards the 0 Hz and negative settings from producing non-finite output.
        EXPECT_TRUE (test::allFinite (heard)) << c.name;
        // Only channel 0 is compared.
        const bool same = std::memcmp (heard.getReadPointer (0), atTwoHertz.getReadPointer (0),
                                       sizeof (float) * static_cast<size_t> (heard.getNumSamples())) == 0;
        EXPECT_EQ (same, c.soundsAsAtTwoHertz) << c.name;
    }
}
} // namespace
