#include "FuzzerSupport.h"
#include "editor/ZorTaveloAudioProcessorEditor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

// Any bytes as the settings file, loaded and applied by an open editor: no crash, hang, sanitizer
// report or failed assertion, and the editor keeps one of its window sizes.
namespace
{
ZorTaveloAudioProcessorEditor* editor = nullptr;
juce::File settingsFile;

bool hasAWindowSize (const juce::Component& component)
{
    for (const int width : { 640, 720, 800, 880, 1040, 1200 })
        if (component.getWidth() == width)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The settings file lives in a home folder of the fuzzer's own, removed at exit; with
    // XDG_CONFIG_HOME cleared, the program's folder is inside it.
    static std::string home = (std::filesystem::temp_directory_path() / "zt-settings-fuzzer-XXXXXX").string();
    if (::mkdtemp (home.data()) == nullptr || ::setenv ("HOME", home.c_str(), 1) != 0 ||
        ::unsetenv ("XDG_CONFIG_HOME") != 0)
        std::abort();
    std::atexit ([] { std::filesystem::remove_all (home); });

    fuzz::startJuce();
    // The processor and its editor live as long as the framework.
    auto* processor = new ZorTaveloAudioProcessor();
    editor = dynamic_cast<ZorTaveloAudioProcessorEditor*> (processor->createEditor());
    settingsFile = SettingsStore::getFile();
    return editor != nullptr && settingsFile.existsAsFile() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! settingsFile.replaceWithData (data, size))
        std::abort();

    auto& screen = *editor->mainScreen;
    screen.settingsPanel->store.load();
    screen.applyAllSettings();

    if (! hasAWindowSize (*editor))
        std::abort();
    return 0;
}
