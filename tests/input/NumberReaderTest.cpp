#include "input/NumberReader.h"
#include "fuzz/NumberOracle.h"
#include "support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool sameNumber (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || a == b;
}

struct DoubleCase
{
    std::string text;
    double expected;
    // Whether the framework's reader gives the same (and can be run on the text without undefined
    // behaviour). It differs where it drops digits: after its 18th (fraction zeros included) and
    // below an exponent of -308.
    bool asFramework;
};

TEST (NumberReader, DecimalNumbers)
{
    const std::string fourHundredDigits = "1" + std::string (399, '0');
    const DoubleCase cases[] = {
        { "0.5", 0.5, true },
        { "0.123", 0.123, true },
        { "  -1.25e2", -125.0, true },
        { "\t\n+3", 3.0, true },
        { "-0.0005", -0.0005, true },
        { "2E-3", 0.002, true },
        { "5.", 5.0, true },
        { ".5", 0.5, true },
        { "-.5", -0.5, true },
        // Text after the number is ignored; text without one reads as 0.
        { "0.75 dB", 0.75, true },
        { "1e5x", 1e5, true },
        { "1.2.3", 1.2, true },
        { "1e", 1.0, true },
        { "1e+", 1.0, true },
        { "", 0.0, true },
        { "   ", 0.0, true },
        { "abc", 0.0, true },
        { "-", 0.0, true },
        { ".", 0.0, true },
        { ".e5", 0.0, true },
        { "+-5", 0.0, true },
        { "0x10", 0.0, true },
        { "0X.71", 0.0, true },
        // The words, in any case and with text after them.
        { "inf", inf, true },
        { "-INF", -inf, true },
        { "Infinity", inf, true },
        { "nan", nan, true },
        { "-NaN", nan, true },
        { "nan(1)", nan, true },
        { "in", 0.0, true },
        { "na", 0.0, true },
        // The edges of a double.
        { "1.7976931348623157e308", DBL_MAX, true },
        { "1e309", inf, true },
        // The framework reads every exponent below -308 as 0, also where the number is not.
        { "4.9406564584124654e-324", 4.9406564584124654e-324, false },
        { "2e-324", 0.0, true },
        { "1e-400", 0.0, true },
        { "-1e400", -inf, true },
        // Exponents no int can hold: the framework's reader overflows on these.
        { "1e99999999999", inf, false },
        { "-1e99999999999", -inf, false },
        { "1e-99999999999", 0.0, false },
        { "1e+2147483648", inf, false },
        { "0e99999999999", 0.0, false },
        { "1e-99999999999999999999999999999999999999", 0.0, false },
        // Long digit runs scale the number.
        { fourHundredDigits, inf, true },
        { "0." + fourHundredDigits, 0.1, true },
        { fourHundredDigits + "e-399", 1.0, true },
        { "-" + fourHundredDigits + "e-450", -1e-51, true },
        { "1." + std::string (398, '0') + "1", 1.0, true },
        { "0.1234567890123456789", 0.1234567890123456789, true },
        // The framework counts fraction zeros towards its 18 digits and reads this as 0.
        { "0." + std::string (300, '0') + "1", 1e-301, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 60));
        const juce::String text (c.text);
        const double value = NumberReader::readDouble (text);
        EXPECT_TRUE (sameNumber (value, c.expected)) << value;
        if (c.asFramework)
        {
            EXPECT_TRUE (sameNumber (value, text.getDoubleValue())) << text.getDoubleValue();
        }
    }
}

TEST (NumberReader, FloatsSaturateBeyondTheirRange)
{
    EXPECT_EQ (NumberReader::readFloat ("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ (NumberReader::readFloat ("-1e39"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (NumberReader::readFloat ("1e99999999999"), std::numeric_limits<float>::infinity());
    EXPECT_EQ (NumberReader::readFloat ("3.4028234e38"), FLT_MAX);
    EXPECT_EQ (NumberReader::readFloat ("-0.25 dB"), -0.25f);
    EXPECT_EQ (NumberReader::readFloat ("1e-50"), 0.0f);
    EXPECT_TRUE (std::isnan (NumberReader::readFloat ("nan")));
}

struct IntCase
{
    std::string text;
    int expected;
    bool asFramework;
};

TEST (NumberReader, Integers)
{
    const IntCase cases[] = {
        { "1", 1, true },
        { " -5", -5, true },
        { "+7", 7, true },
        { "007", 7, true },
        { "12abc", 12, true },
        { "3.9", 3, true },
        { "1e5", 1, true },
        { "0x10", 0, true },
        { "", 0, true },
        { "abc", 0, true },
        { "--5", 0, true },
        { "2147483647", INT_MAX, true },
        { "-2147483648", INT_MIN, true },
        { "2147483648", INT_MAX, false },
        { "-2147483649", INT_MIN, false },
        { "99999999999999999999999", INT_MAX, false },
        { std::string (400, '9'), INT_MAX, false },
        { "-" + std::string (400, '9'), INT_MIN, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 60));
        const juce::String text (c.text);
        EXPECT_EQ (NumberReader::readInt (text), c.expected);
        if (c.asFramework)
        {
            EXPECT_EQ (NumberReader::readInt (text), text.getIntValue());
        }
    }
}
// Every text of the number fuzzer's seed corpus, crafted or found, reads as the oracle demands.
TEST (NumberReader, FuzzerCorpusReadsAsDemanded)
{
    const auto files = test::fuzzCorpus ("number");
    ASSERT_GE (files.size(), 10);

    for (const auto& file : files)
    {
        const auto text = test::contentOf (file);
        if (juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (text.size())))
        {
            EXPECT_EQ (numberOracle::check (text), "") << file.getFileName();
        }
    }
}
} // namespace
