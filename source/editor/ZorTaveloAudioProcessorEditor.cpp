/*
 * Builds the editor around the main screen, shows that screen at any window width through one
 * uniform scale, and keeps it bound to whichever engine the processor currently holds by checking
 * on each engineClock tick. The destructor drops the dialog and the screen before telling the
 * processor to unbind, so no child is left pointing at the engine once the binding ends.
 */
#include "editor/ZorTaveloAudioProcessorEditor.h"

#include "platform/AsyncCheckUpdate.h"

ZorTaveloAudioProcessorEditor::ZorTaveloAudioProcessorEditor (ZorTaveloAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
    , engineClock (*this, [this] (bool) { followEngine(); })
{
    setResizable (true, false);
    setResizeLimits (639, 463, 1400, 1015);
    // The fixed ratio is what lets resized scale both axes from the width alone.
    getConstrainer()->setFixedAspectRatio (static_cast<double> (ScreenSize::width) /
                                           static_cast<double> (ScreenSize::height));

    mainScreen = std::make_unique<TaveloUI2> (p, p.bindEditorToEngine());
    addAndMakeVisible (*mainScreen);

    // Starts from the layout size, which getWindowSize replaces with the size for the stored
    // window-size choice.
    int width = ScreenSize::width, height = ScreenSize::height;
    mainScreen->getWindowSize (width, height);
    setSize (width, height);

    dialogWindow = std::make_unique<ZorDialogWindow>();
    addChildComponent (*dialogWindow);
    mainScreen->onCheckUpdates = [this] { updateCheck = startUpdateCheck (*dialogWindow); };
}

ZorTaveloAudioProcessorEditor::~ZorTaveloAudioProcessorEditor()
{
    dialogWindow.reset();
    mainScreen.reset();
    audioProcessor.unbindEditorFromEngine();
}

// The processor's editor factory lives here, so that the engine's code needs no editor headers.
juce::AudioProcessorEditor* ZorTaveloAudioProcessor::createEditor()
{
    return new ZorTaveloAudioProcessorEditor (*this);
}

// The processor keeps the engine the screen is bound to alive until the screen is bound to another one.
void ZorTaveloAudioProcessorEditor::followEngine()
{
    // Rebinds only when the processor's engine has changed, taking the new binding from
    // bindEditorToEngine.
    if (mainScreen->engine != audioProcessor.getEngine())
        mainScreen->attachEngine (audioProcessor.bindEditorToEngine());
}

void ZorTaveloAudioProcessorEditor::paint (juce::Graphics&) {}

void ZorTaveloAudioProcessorEditor::resized()
{
    // setResizeLimits can resize the editor before the main screen exists.
    if (mainScreen == nullptr)
        return;

    // The screen is always laid out at ScreenSize, so a window twice the layout width gives a
    // scale of 2.
    const float scale = static_cast<float> (getWidth()) / static_cast<float> (ScreenSize::width);
    mainScreen->setTransform (juce::AffineTransform::scale (scale));
}
