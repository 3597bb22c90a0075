#include "input/Vst3StateTrailer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

const std::string pluginState = "VC2!\x05\x00\x00\x00<a/>";
constexpr std::size_t markerSize = 15;
constexpr std::size_t int64Size = 8;

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes result;
    for (const auto& part : parts)
        result.insert (result.end(), part.begin(), part.end());
    return result;
}

Bytes bytesOf (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

Bytes littleEndian64 (std::uint64_t value)
{
    Bytes result;
    for (std::size_t i = 0; i < int64Size; ++i)
        result.push_back (static_cast<unsigned char> (value >> (8 * i)));
    return result;
}

// Private data as the framework's value tree writes it, with one property.
Bytes privateDataWith (const juce::Identifier& name, const juce::var& value)
{
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty (name, value, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto* start = static_cast<const unsigned char*> (out.getData());
    return Bytes (start, start + out.getDataSize());
}

// The private data as the framework's VST3 client writes it: the bypass.
Bytes frameworkPrivateData (bool bypassed)
{
    return privateDataWith ("Bypass", juce::var (bypassed));
}

// The trailer around `privateData`, with `length` in the length field.
Bytes trailer (const Bytes& privateData, std::uint64_t length)
{
    return concat ({ littleEndian64 (0), privateData, littleEndian64 (length), bytesOf ("JUCEPrivateData") });
}

Bytes savedState (const Bytes& privateData)
{
    return concat ({ bytesOf (pluginState), trailer (privateData, privateData.size()) });
}

// The framework's private data with one byte changed.
Bytes changed (std::size_t at, unsigned char value)
{
    auto data = frameworkPrivateData (true);
    data.at (at) = value;
    return data;
}

struct Case
{
    const char* what;
    Bytes input;
    std::size_t stateSize;
    std::optional<bool> bypass;
};

void expectSplit (const Case& item)
{
    SCOPED_TRACE (item.what);
    // A copy of exactly the input's size, so that AddressSanitizer sees any read beyond it.
    const auto copy = std::make_unique<unsigned char[]> (item.input.size());
    std::copy (item.input.begin(), item.input.end(), copy.get());

    const auto parts = Vst3StateTrailer::split (copy.get(), item.input.size());
    EXPECT_EQ (parts.stateSize, item.stateSize);
    EXPECT_EQ (parts.bypass, item.bypass);
    EXPECT_LE (parts.stateSize, item.input.size());
}

// States the framework's VST3 client writes, and states without its trailer.
TEST (Vst3StateTrailer, SplitsWhatTheFrameworkWrites)
{
    const auto state = pluginState.size();
    const Case cases[] = {
        { "bypass on", savedState (frameworkPrivateData (true)), state, true },
        { "bypass off", savedState (frameworkPrivateData (false)), state, false },
        { "no private data (the plug-in's own bypass)", savedState ({}), state, std::nullopt },
        { "no trailer", bytesOf (pluginState), state, std::nullopt },
        { "a trailer alone", trailer (frameworkPrivateData (true), 29), 0, true },
        { "nothing", {}, 0, std::nullopt },
        { "the marker alone, no room for a length", bytesOf ("JUCEPrivateData"), markerSize, std::nullopt },
        { "the marker with 7 bytes in front", concat ({ Bytes (7, 0), bytesOf ("JUCEPrivateData") }),
          markerSize + 7, std::nullopt },
        { "marker not at the very end", concat ({ savedState (frameworkPrivateData (true)), Bytes (1, 0) }),
          state + int64Size + 29 + int64Size + markerSize + 1, std::nullopt },
    };
    ASSERT_EQ (frameworkPrivateData (true).size(), 29u);
    for (const auto& item : cases)
        expectSplit (item);
}

// Whatever the length field says, nothing outside the bytes is read: a length that fits in front of it
// is followed, one that does not is ignored and the state is then every byte before the length field,
// without a bypass.
TEST (Vst3StateTrailer, NeverReadsOutsideTheBytesWhateverTheLength)
{
    const auto privateData = frameworkPrivateData (true);
    const auto withLength = [&privateData] (std::uint64_t length) {
        return concat ({ bytesOf (pluginState), trailer (privateData, length) });
    };
    const auto front = pluginState.size() + int64Size + privateData.size();
    const auto largest = front - int64Size; // the private data reaching back to the very start

    const Case cases[] = {
        { "length 0", withLength (0), front - int64Size, std::nullopt },
        { "length one short", withLength (privateData.size() - 1), front - int64Size - 28, std::nullopt },
        { "the largest length that fits", withLength (largest), 0, std::nullopt },
        { "one more than fits", withLength (largest + 1), front, std::nullopt },
        { "length = the state's size", withLength (front + int64Size + markerSize), front, std::nullopt },
        { "2^31", withLength (std::uint64_t { 1 } << 31), front, std::nullopt },
        { "2^40 + 64", withLength ((std::uint64_t { 1 } << 40) + 64), front, std::nullopt },
        { "2^63", withLength (std::uint64_t { 1 } << 63), front, std::nullopt },
        { "2^64 - 1", withLength (~std::uint64_t { 0 }), front, std::nullopt },
        { "2^64 - 8 (wraps to -8 bytes)", withLength (~std::uint64_t { 0 } - 7), front, std::nullopt },
        { "a length with no room for the zero bytes",
          concat ({ littleEndian64 (0), bytesOf ("JUCEPrivateData") }), 0, std::nullopt },
    };
    for (const auto& item : cases)
        expectSplit (item);
}

// Private data of any other shape carries no bypass; the plug-in's state is still split off.
TEST (Vst3StateTrailer, ReadsOnlyPrivateDataOfTheFrameworksShape)
{
    const auto state = pluginState.size();
    const auto framework = frameworkPrivateData (true);
    auto withChild = framework;
    withChild.back() = 1;
    withChild.push_back (1);
    auto twoProperties = framework;
    twoProperties[17] = 2;

    const Bytes shapes[] = {
        privateDataWith ("Bypass", 1),
        privateDataWith ("Bypass", "true"),
        privateDataWith ("Bypas", true),
        changed (0, 'X'),                               // another tree type
        changed (15, '!'),                              // the type's NUL missing
        changed (16, 5),                                // a count byte beyond 4
        changed (26, 2),                                // the bool's value two bytes long
        changed (27, 1),                                // an int's code in place of a bool's
        changed (27, 9),                                // undefined
        withChild,                                      // a child count of 1
        twoProperties,                                  // a property count of 2
        concat ({ framework, Bytes (1, 0) }),           // a byte after the tree
        Bytes (framework.begin(), framework.end() - 1), // cut short
        Bytes (3, 0xff),
    };
    for (const auto& shape : shapes)
        expectSplit ({ "another shape", savedState (shape), state, std::nullopt });
}

// Compressed ints the framework's reader accepts in a longer form than its writer makes.
TEST (Vst3StateTrailer, ReadsCountsInAnyLength)
{
    auto data = frameworkPrivateData (false);
    // The property count 1 as four bytes: count byte 4, then 01 00 00 00.
    data.erase (data.begin() + 16, data.begin() + 18);
    const Bytes longCount { 4, 1, 0, 0, 0 };
    data.insert (data.begin() + 16, longCount.begin(), longCount.end());
    expectSplit ({ "a four-byte count", savedState (data), pluginState.size(), false });
}
} // namespace
