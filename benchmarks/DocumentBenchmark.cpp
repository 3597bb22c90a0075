// Reading documents from outside, per byte: every file of the settings and state fuzzers' corpora, and
// crafted inputs as long as the settings file's size cap allows, each shaped against one part of the
// reader. The counters name the slowest input of each set and its time per byte; an input whose reading
// were not linear in its length would stand out by far in the crafted set.
#include "input/StateDocument.h"
#include "input/XmlReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t craftedBytes = 1 << 20; // the largest settings file that is read at all

struct Input
{
    std::string name;
    std::string bytes;
};

std::string filled (const std::string& head, const std::string& part, const std::string& tail)
{
    std::string text = head;
    while (text.size() + part.size() + tail.size() <= craftedBytes)
        text += part;
    return text + tail;
}

std::vector<Input> craftedInputs()
{
    std::string nested;
    for (int i = 0; i < XmlReader::deepestNesting - 1; ++i)
        nested += "<a>";
    std::string attributes = "<a";
    for (int i = 0; i < XmlReader::mostAttributes; ++i)
        attributes += " x" + std::to_string (i) + "=\"&amp;\"";
    attributes += "/>";

    return {
        { "siblings", filled ("<r>", "<a/>", "</r>") },
        { "deepest nesting, many siblings", filled ("<r>" + nested, "<b/>", "") },
        { "most attributes", filled ("<r>", attributes, "</r>") },
        { "references", filled ("<r>", "&amp;&#x10FFFF;&#1114111;", "</r>") },
        { "text with line ends", filled ("<r>", "a\r\n\rb", "</r>") },
        { "comments", filled ("<r>", "<!-- - -- ->", "--></r>") },
        { "comment never closed", filled ("<r><!--", "--", "") },
        { "quote never closed", filled ("<r a=\"", "x", "") },
        { "one long name", filled ("<", "a", "/>") },
        { "leading zeros", filled ("<r>&#", "0", "65;</r>") },
        { "ampersands", filled ("<r>", "&", "</r>") },
        { "CDATA", filled ("<r><![CDATA[", "]]", "]]></r>") },
        { "processing instructions", filled ("", "<?p ?", ">") },
    };
}

std::vector<Input> corpusInputs (const char* name)
{
    std::vector<Input> inputs;
    const auto folder = juce::File (ZT_FUZZ_CORPUS_DIR).getChildFile (name);
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        inputs.push_back ({ file.getFileName().toStdString(),
                            std::string (static_cast<const char*> (block.getData()), block.getSize()) });
    }
    return inputs;
}

double secondsToRead (const Input& input, bool asState)
{
    const auto start = std::chrono::steady_clock::now();
    const auto* data = input.bytes.data();
    const auto size = static_cast<int> (input.bytes.size());
    benchmark::DoNotOptimize (asState ? StateDocument::read (data, size)
                                      : StateDocument::parseUtf8 (data, size));
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Reads every input once per iteration; the counters give the slowest input's time per byte.
void readAll (benchmark::State& state, const std::vector<Input>& inputs, bool asState)
{
    std::vector<double> fastest (inputs.size(), 1.0e9);
    for (auto _ : state)
        for (std::size_t i = 0; i < inputs.size(); ++i)
            fastest[i] = std::min (fastest[i], secondsToRead (inputs[i], asState));

    std::size_t slowest = 0;
    double slowestPerByte = 0.0;
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const auto perByte =
            fastest[i] / static_cast<double> (std::max<std::size_t> (inputs[i].bytes.size(), 64));
        if (perByte > slowestPerByte)
        {
            slowestPerByte = perByte;
            slowest = i;
        }
    }

    state.counters["slowest_ns_per_byte"] = slowestPerByte * 1.0e9;
    state.counters["inputs"] = static_cast<double> (inputs.size());
    if (! inputs.empty())
        state.SetLabel ("slowest: " + inputs[slowest].name);
}

void BM_ReadCraftedWorstCases (benchmark::State& state)
{
    static const auto inputs = craftedInputs();
    readAll (state, inputs, false);
}

void BM_ReadSettingsCorpus (benchmark::State& state)
{
    static const auto inputs = corpusInputs ("settings");
    readAll (state, inputs, false);
}

void BM_ReadStateCorpus (benchmark::State& state)
{
    static const auto inputs = corpusInputs ("state");
    readAll (state, inputs, true);
}
} // namespace

BENCHMARK (BM_ReadCraftedWorstCases)->Unit (benchmark::kMillisecond)->MinTime (0.5);
BENCHMARK (BM_ReadSettingsCorpus)->Unit (benchmark::kMillisecond)->MinTime (0.5);
BENCHMARK (BM_ReadStateCorpus)->Unit (benchmark::kMillisecond)->MinTime (0.5);
