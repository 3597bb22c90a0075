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
// The processor and its editor, made on the first input, after libFuzzer's signal handlers (see
// FuzzerSupport.h); they live as long as the framework.
ZorTaveloAudioProcessorEditor& openEditor()
{
    static auto* editor = []
    {
        auto* processor = new ZorTaveloAudioProcessor();
        auto* made = dynamic_cast<ZorTaveloAudioProcessorEditor*> (processor->createEditor());
        if (made == nullptr || ! SettingsStore::getFile().existsAsFile())
            std::abort();
        return made;
    }();
    return *editor;
}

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto* editor = &openEditor();
    fuzz::failOnMarker (data, size);
    const auto settingsFile = SettingsStore::getFile();
    if (! settingsFile.replaceWithData (data, size))
        std::abort();

    auto& screen = *editor->mainScreen;
    screen.settingsPanel->store.load();
    screen.applyAllSettings();

    if (! hasAWindowSize (*editor))
        std::abort();
    return 0;
}
