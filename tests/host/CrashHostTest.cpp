// A host with crash handling of its own loads the built bundles through the framework's plug-in
// formats, in child processes: the plug-in's crash log must leave the host's crash handling alone.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr const char* childArgument = "--host-child";
constexpr int hostExitCode = 42;

// What the child reports through its exit code when it ends without crashing.
enum ChildResult
{
    handlersAsBefore = 0,
    notLoaded = 3,
    pluginInstalledNothing = 4,
    handlersChanged = 5,
};

// A built bundle: its format and where it is.
struct Bundle
{
    const char* formatName;
    const char* path;
};

const Bundle bundles[] = { { "VST3", ZT_VST3_BUNDLE }, { "LV2", ZT_LV2_BUNDLE } };

constexpr juce::uint32 fourCharacterCode (const char (&code)[5])
{
    juce::uint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<juce::uint8> (code[i]);
    return value;
}

// The hash the framework's VST3 host gives a class id, for the class id its VST3 wrapper gives the
// processor of a plug-in with maker code ZT_MANUFACTURER_CODE and plug-in code ZT_PLUGIN_CODE.
constexpr int vst3ClassIdHash()
{
    const std::array<juce::uint32, 4> classId { 0xABCDEF01u, 0x9182FAEBu,
                                                fourCharacterCode (ZT_MANUFACTURER_CODE),
                                                fourCharacterCode (ZT_PLUGIN_CODE) };
    juce::uint32 hash = 0;
    for (const auto part : classId)
        hash = hash * 31u + part;
    return static_cast<int> (hash);
}

// The built plug-in, chosen by its LV2 URI or VST3 class id among everything the format finds.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (juce::AudioPluginFormatManager& formats,
                                                            const juce::String& formatName)
{
    const auto& bundle = formatName == "LV2" ? bundles[1] : bundles[0];
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == formatName)
            format = candidate;
    if (format == nullptr)
        return nullptr;

    juce::OwnedArray<juce::PluginDescription> types;
    if (formatName == "LV2")
    {
        // The framework's LV2 host finds bundles only by searching their folder.
        const auto folder = juce::File (bundle.path).getParentDirectory().getFullPathName();
        if (format->searchPathsForPlugins (juce::FileSearchPath (folder), false).contains (ZT_LV2_URI))
            format->findAllTypesForFile (types, ZT_LV2_URI);
    }
    else
    {
        format->findAllTypesForFile (types, bundle.path);
    }

    for (const auto* type : types)
    {
        const bool wanted =
            formatName == "LV2" ? type->fileOrIdentifier == ZT_LV2_URI : type->uniqueId == vst3ClassIdHash();
        if (! wanted)
            continue;

        juce::String error;
        return formats.createPluginInstance (*type, 48000.0, 512, error);
    }
    return nullptr;
}

// The handler and its kind for every signal a handler can be installed for.
std::vector<std::pair<juce::pointer_sized_uint, bool>> caughtSignals()
{
    std::vector<std::pair<juce::pointer_sized_uint, bool>> result;
    for (int signalNumber = 1; signalNumber < SIGRTMIN; ++signalNumber)
    {
        struct sigaction current
        {
        };
        ::sigaction (signalNumber, nullptr, &current);
        const bool withInfo = (current.sa_flags & SA_SIGINFO) != 0;
        result.emplace_back (withInfo ? reinterpret_cast<juce::pointer_sized_uint> (current.sa_sigaction)
                                      : reinterpret_cast<juce::pointer_sized_uint> (current.sa_handler),
                             withInfo);
    }
    return result;
}

void hostCrashHandler (int)
{
    static constexpr char message[] = "the host's own crash handler\n";
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, message, sizeof (message) - 1);
    ::_exit (hostExitCode);
}

// What the host child does once the plug-in runs.
enum class Action
{
    release,       // releases the plug-in and compares the signal handlers with those before loading
    crashInHost,   // faults in its own code
    crashInPlugin, // hands the plug-in audio channels it cannot read
};

// The host: installs its own SIGSEGV handler, loads the plug-in, runs it, and then does `action`.
int runHost (const juce::String& formatName, Action action)
{
    struct sigaction host
    {
    };
    host.sa_handler = hostCrashHandler;
    ::sigemptyset (&host.sa_mask);
    ::sigaction (SIGSEGV, &host, nullptr);
    const auto beforeLoading = caughtSignals();

    const juce::ScopedJuceInitialiser_GUI juce;
    {
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();
        auto instance = loadBuiltPlugin (formats, formatName);
        if (instance == nullptr)
            return notLoaded;
        if (caughtSignals() == beforeLoading)
            return pluginInstalledNothing;

        instance->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);

        if (action == Action::crashInHost)
        {
            int* volatile target = nullptr;
            *target = 1;
        }

        if (action == Action::crashInPlugin)
        {
            // Channels in memory that no one may touch: the plug-in faults when it reads its input.
            auto* unreadable = static_cast<float*> (
                ::mmap (nullptr, 2 * 512 * sizeof (float), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            float* channels[] = { unreadable, unreadable + 512 };
            juce::AudioBuffer<float> faulting (channels, 2, 512);
            instance->processBlock (faulting, midi);
        }
    }

    return caughtSignals() == beforeLoading ? handlersAsBefore : handlersChanged;
}

// How a host child ended, and the home folder it ran with.
struct ChildOutcome
{
    int status = -1;
    juce::File home;
};

// Runs this program as the host in a child process with a fresh HOME.
ChildOutcome runChild (const char* formatName, const char* action)
{
    ChildOutcome outcome { -1, juce::File::createTempFile ("zt-crash-host-home") };
    outcome.home.createDirectory();

    char self[4096] = {};
    if (::readlink ("/proc/self/exe", self, sizeof (self) - 1) <= 0)
        return outcome;

    const pid_t child = ::fork();
    if (child == 0)
    {
        ::setenv ("HOME", outcome.home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::execl (self, self, childArgument, formatName, action, static_cast<char*> (nullptr));
        ::_exit (127);
    }

    ::waitpid (child, &outcome.status, 0);
    return outcome;
}

// The host children, once per format.
class HostCrashHandling : public ::testing::TestWithParam<Bundle>
{
};

TEST_P (HostCrashHandling, TheHostsOwnHandlerRunsForItsOwnCrashAndNoRecordIsWritten)
{
    const auto outcome = runChild (GetParam().formatName, "crash-in-host");

    ASSERT_TRUE (WIFEXITED (outcome.status)) << "status " << outcome.status;
    EXPECT_EQ (WEXITSTATUS (outcome.status), hostExitCode)
        << "3: not loaded, 4: the plug-in installed no crash handling";

    const auto log = outcome.home.getChildFile (".config/Brelvanox/ZorTavelo/CrashLog.txt");
    EXPECT_EQ (log.getSize(), 0) << log.loadFileAsString();
    outcome.home.deleteRecursively();
}

// A fault in the plug-in leaves a record of ours, and then the host's own handler runs as before.
TEST_P (HostCrashHandling, APluginFaultIsRecordedAndThenTheHostsHandlerRuns)
{
    const auto outcome = runChild (GetParam().formatName, "crash-in-plugin");

    ASSERT_TRUE (WIFEXITED (outcome.status)) << "status " << outcome.status;
    EXPECT_EQ (WEXITSTATUS (outcome.status), hostExitCode)
        << "3: not loaded, 4: the plug-in installed no crash handling";

    const auto log = outcome.home.getChildFile (".config/Brelvanox/ZorTavelo/CrashLog.txt");
    const auto record = log.loadFileAsString();
    EXPECT_TRUE (record.startsWith ("Stack trace recorded on ")) << record;
    EXPECT_TRUE (record.endsWith ("Signal 11 (segmentation fault)")) << record;
    outcome.home.deleteRecursively();
}

TEST_P (HostCrashHandling, TheSignalHandlersAreAsBeforeLoadingOnceThePluginIsReleased)
{
    const auto outcome = runChild (GetParam().formatName, "release");

    ASSERT_TRUE (WIFEXITED (outcome.status)) << "status " << outcome.status;
    EXPECT_EQ (WEXITSTATUS (outcome.status), handlersAsBefore)
        << "3: not loaded, 4: the plug-in installed no crash handling, 5: handlers changed";
    outcome.home.deleteRecursively();
}

std::string bundleName (const ::testing::TestParamInfo<Bundle>& info)
{
    return info.param.formatName;
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostCrashHandling, ::testing::ValuesIn (bundles), bundleName);
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], childArgument) == 0)
    {
        const juce::String action (argv[3]);
        return runHost (argv[2], action == "crash-in-host"     ? Action::crashInHost
                                 : action == "crash-in-plugin" ? Action::crashInPlugin
                                                               : Action::release);
    }

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
