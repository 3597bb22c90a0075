#include "standalone/StandaloneApp.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// The framework's name for its JACK device type, and the settings key under which it keeps the
// audio device choice.
constexpr auto jackTypeName = "JACK";
constexpr auto audioSetupKey = "audioSetup";

// With no device choice kept yet and a JACK server running, keeps the server's default clients as the
// choice, so that the framework opens JACK as if the user had picked it. Without a server nothing is
// kept and the framework takes its first device type with devices (ALSA), as it always has.
void preferJackAtFirstStart (juce::PropertySet& settings)
{
    if (settings.getXmlValue (audioSetupKey) != nullptr)
        return;

    const std::unique_ptr<juce::AudioIODeviceType> jack (
        juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr)
        return;

    jack->scanForDevices();
    const auto inputs = jack->getDeviceNames (true);
    const auto outputs = jack->getDeviceNames (false);
    if (outputs.isEmpty())
        return;

    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", jack->getTypeName());
    setup.setAttribute ("audioInputDeviceName", inputs[jack->getDefaultDeviceIndex (true)]);
    setup.setAttribute ("audioOutputDeviceName", outputs[jack->getDefaultDeviceIndex (false)]);
    settings.setValue (audioSetupKey, &setup);
}
} // namespace

StandaloneApp::StandaloneApp()
{
    // The framework's own file, ~/.config/<product>.settings, so that kept choices carry over.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

StandaloneApp::~StandaloneApp() = default;

const juce::String StandaloneApp::getApplicationName()
{
    return JucePlugin_Name;
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StandaloneApp::initialise (const juce::String&)
{
    auto* settings = appProperties.getUserSettings();
    preferJackAtFirstStart (*settings);

    const auto background =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    mainWindow =
        std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, settings, false);

    auto& holder = *mainWindow->pluginHolder;
    muteChoiceForOtherDevices = holder.getMuteInputValue().getValue();
    followDeviceType();
    holder.deviceManager.addChangeListener (this);

    mainWindow->setVisible (true);
}

void StandaloneApp::shutdown()
{
    if (mainWindow != nullptr)
    {
        auto& holder = *mainWindow->pluginHolder;
        holder.deviceManager.removeChangeListener (this);

        // The framework keeps the mute switch for the next start: it is the choice for the other devices.
        if (onJack)
            holder.getMuteInputValue().setValue (muteChoiceForOtherDevices);
    }

    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Modal windows close asynchronously: ask again once they have gone.
        const auto askAgain = []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        };
        juce::Timer::callAfterDelay (100, askAgain);
        return;
    }

    quit();
}

void StandaloneApp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followDeviceType();
}

void StandaloneApp::followDeviceType()
{
    auto& holder = *mainWindow->pluginHolder;
    const auto* device = holder.deviceManager.getCurrentAudioDevice();
    const bool jack = device != nullptr && device->getTypeName() == jackTypeName;
    if (jack == onJack)
        return;

    auto& mute = holder.getMuteInputValue();
    if (jack)
    {
        muteChoiceForOtherDevices = mute.getValue();
        mute.setValue (false);
    }
    else
    {
        mute.setValue (muteChoiceForOtherDevices);
    }
    onJack = jack;
}

START_JUCE_APPLICATION (StandaloneApp)
