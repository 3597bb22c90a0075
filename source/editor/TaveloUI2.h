#pragma once

#include "display/Analyzer.h"
#include "display/EQCurveEditor.h"
#include "display/EQCurveGrid.h"
#include "editor/EQKnobPanel.h"
#include "engine/EQEngine.h"
#include "plugin/ParameterEdits.h"
#include "plugin/ZorTaveloAudioProcessor.h"
#include "screens/ZorAnimatedAboutScreen.h"
#include "screens/ZorInlineHelp.h"
#include "screens/ZorSettings.h"
#include "widgets/OneShotTimer.h"

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <memory>
#include <vector>

// The editor's one screen, laid out once at ScreenSize and scaled as a whole by the editor: the EQ
// display (grid, analyzer of the engine's feed, curve) above the knob panel, the title strip, and the
// hidden settings, help and about overlays. It binds its children to the processor's current engine and
// is the switchboard between them. Its children show the engine; what the user changes goes to the
// processor: the host parameters through `edits`, the engine switches through the processor's setters.
class TaveloUI2 : public juce::Component
{
public:
    TaveloUI2 (ZorTaveloAudioProcessor& processor, EQEngine* e);
    ~TaveloUI2() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Binds the screen, the curve editor, the knob panel and the analyzer to e, which already has every
    // setting: nothing is sent to it.
    void attachEngine (EQEngine* e);

    // The editor size for the stored window-size choice.
    void getWindowSize (int& width, int& height);

    void applySetting (juce::String id, int value);
    void applyAllSettings();

    void showHelp();
    void showAbout();
    void openPanel();

    std::function<void()> onCheckUpdates;
    ZorTaveloAudioProcessor& processor;
    ParameterEdits edits;
    EQEngine* engine = nullptr;
    std::unique_ptr<EQCurveGrid> grid;
    std::unique_ptr<Analyzer> analyzer;
    std::unique_ptr<EQCurveEditor> curveEditor;
    std::unique_ptr<EQKnobPanel> knobPanel;
    std::unique_ptr<ZorSettings> settingsPanel;
    juce::String title { "Zor Tavelo" };
    std::unique_ptr<ZorAnimatedAboutScreen> aboutScreen;
    std::unique_ptr<ZorInlineHelp> helpScreen;
    int displayHeight = 300;
    int panelHeight = 260;
    juce::OpenGLContext openGLContext;

private:
    // What applying a setting does, found by the setting's key.
    struct SettingHandler
    {
        const char* key;
        void (*apply) (TaveloUI2& screen, int value);
    };
    static const std::vector<SettingHandler>& settingHandlers();

    void handleBandDrag (int band, bool starts);
    void handleBandMoved (int band, float frequency, float gainDb, bool activate);
    void showPeaks (bool on);
    void holdPeaks (int choice);
    void resizeWindow (int choice);
    void requestOpenGL (bool on);

    OneShotTimer openGLAttach;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaveloUI2)
};
