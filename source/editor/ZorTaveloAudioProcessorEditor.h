#pragma once

#include "editor/TaveloUI2.h"
#include "model/ScreenSize.h"
#include "plugin/ZorTaveloAudioProcessor.h"
#include "screens/ZorDialogWindow.h"
#include "widgets/Visibility.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class AsyncCheckUpdate;

// The plug-in's editor. Its whole face is the main screen, laid out at ScreenSize and shown at any
// window size through one uniform scale. It keeps the screen bound to the processor's current engine,
// looking on each of its ticks whether the processor has replaced it, and owns the dialog in which a
// manual update check reports.
class ZorTaveloAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZorTaveloAudioProcessorEditor (ZorTaveloAudioProcessor& p);
    ~ZorTaveloAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ZorTaveloAudioProcessor& audioProcessor;
    std::unique_ptr<TaveloUI2> mainScreen;
    std::unique_ptr<ZorDialogWindow> dialogWindow;

private:
    void followEngine();

    // The last update check started here; deleting the editor stops it and waits for its thread.
    std::unique_ptr<AsyncCheckUpdate> updateCheck;

    // Paces the look at the processor's engine with the display's own ticks.
    DisplayClock engineClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorTaveloAudioProcessorEditor)
};
