#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace test
{
// The files of a fuzzer's seed corpus (tests/fuzz/corpus/<name>): crafted inputs and what fuzzing
// found, replayed by the unit tests so that every test run checks them again.
inline juce::Array<juce::File> fuzzCorpus (const char* name)
{
    auto files =
        juce::File (ZT_FUZZ_CORPUS_DIR).getChildFile (name).findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

inline std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.isEmpty() ? std::string()
                           : std::string (static_cast<const char*> (block.getData()), block.getSize());
}
} // namespace test
