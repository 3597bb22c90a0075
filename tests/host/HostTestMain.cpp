#include "support/JuceTestEnvironment.h"

#include <cstdio>

namespace
{
// The host's own framework reports, once the tests are over, on singletons it still holds at exit. Those
// reports are the host's; the host tests fail on the plug-in's assertions only (their text is the
// framework's own), so the host's are told apart.
class HostExitLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "host at exit: %s\n", message.replace ("JUCE ", "").toRawUTF8());
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new test::JuceEnvironment());
    const int result = RUN_ALL_TESTS();

    // Kept until the process is gone: the framework's statics report after main returns.
    static auto* const exitLogger = new HostExitLogger();
    juce::Logger::setCurrentLogger (exitLogger);
    return result;
}
