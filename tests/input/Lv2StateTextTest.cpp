#include "input/Lv2StateText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// What the framework's LV2 client writes for these bytes.
std::string written (const juce::MemoryBlock& state)
{
    return state.toBase64Encoding().toStdString();
}

TEST (Lv2StateText, ReadsWhatTheFrameworkWritesForEverySize)
{
    juce::Random random (7);
    for (const size_t size : { 0u, 1u, 2u, 3u, 4u, 5u, 255u, 1876u, 65537u })
    {
        juce::MemoryBlock state (size);
        random.fillBitsRandomly (state.getData(), state.getSize());
        const auto text = written (state);

        juce::MemoryBlock read;
        ASSERT_TRUE (Lv2StateText::decode (text.c_str(), text.size(), read)) << size;
        ASSERT_EQ (read.getSize(), size);
        if (size > 0) // the framework compares two empty blocks through a null pointer
        {
            EXPECT_EQ (read, state) << size;
        }
    }
}

// Texts whose size does not fit what follows the dot, or that are no such text at all, are refused, and
// the block given is left as it was.
TEST (Lv2StateText, RefusesASizeTheTextCannotHold)
{
    const juce::MemoryBlock untouched ("kept", 4);
    const std::string refused[] = {
        "-1.AAAA",         // the framework would ask for every byte there is
        "2147483647.AAAA", // and for 2 GiB here
        "99999999999999999999.AAAA",
        "4.AAA", // four bytes need six characters
        "+4.AAAAAA",
        "4 .AAAAAA",
        "0x4.AAAAAA",
        ".AAAA",
        "AAAA",
        "",
        "12",
        "3.AA\xc3\xa9"
        "AA", // not ASCII
    };
    for (const auto& text : refused)
    {
        auto block = untouched;
        EXPECT_FALSE (Lv2StateText::decode (text.data(), text.size(), block)) << text;
        EXPECT_EQ (block, untouched) << text;
    }

    auto block = untouched;
    EXPECT_FALSE (Lv2StateText::decode (nullptr, 4, block));
}

// The text ends at the size the host gives or at a zero byte, whichever comes first.
TEST (Lv2StateText, EndsAtTheGivenSizeOrAZeroByte)
{
    juce::MemoryBlock state ("abcd", 4);
    const auto text = written (state);

    juce::MemoryBlock read;
    const auto withZero = text + std::string (1, '\0') + "AAAAAAAAAAAAAAAAAAAAAAAA";
    ASSERT_TRUE (Lv2StateText::decode (withZero.data(), withZero.size(), read));
    EXPECT_EQ (read, state);

    EXPECT_FALSE (Lv2StateText::decode (text.data(), text.size() - 3, read)) << "cut short";
}
} // namespace
