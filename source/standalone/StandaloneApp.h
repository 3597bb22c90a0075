#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace juce
{
class StandaloneFilterWindow;
}

// The stand-alone application: the framework's plug-in window and device handling, fitted to a Linux
// audio set-up. At first start a running JACK server is chosen over ALSA. While JACK carries the audio
// the input is live, since no single device there can feed the output back into the input; on other
// devices the input stays muted against a feedback loop until the user unmutes it, and that choice is
// what the app keeps.
class StandaloneApp : public juce::JUCEApplication, private juce::ChangeListener
{
public:
    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void followDeviceType();

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    bool onJack = false;
    juce::var muteChoiceForOtherDevices;
};
