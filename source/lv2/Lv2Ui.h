#pragma once

#include "lv2/Lv2Plugin.h"

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

// The LV2 plug-in's user interface: the editor, in a window inside the host's X11 window, run by the
// host's idle calls on the host's UI thread (no thread of its own).
//
// What the host's controls show comes from here. An edit in the editor reaches the host as the VST3's
// gestures do: the port is touched, written with each value in real units, and let go. A value the
// processor reports without a gesture (a restored state, on whatever thread the host restored it) is
// written on the next idle call when it differs from what the host's port holds. The host's own port
// changes reach the processor through the plug-in's run() and are not written back, also before run()
// has applied them.
class Lv2Ui : private juce::Component,
              private juce::ComponentListener,
              private juce::AudioProcessorParameter::Listener
{
public:
    // A user interface for the host's features: null when the host gives no access to the plug-in
    // instance or no parent window.
    static Lv2Ui* create (LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                          const LV2_Feature* const* features);

    ~Lv2Ui() override;

    void portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format,
                    const void* buffer) noexcept;

    // Runs the framework's pending work (input, paints, timers) and writes restored values.
    int idle();

    std::uint32_t getOptions (LV2_Options_Option* options);
    std::uint32_t setOptions (const LV2_Options_Option* options);

private:
    struct Host
    {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        void* parent = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
        const LV2_URID_Map* map = nullptr;
        float scale = 1.0f;
    };

    Lv2Ui (Lv2Plugin& instance, const Host& hostFeatures);

    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int index, bool starting) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    void touch (int index, bool grabbed);
    void releaseEndedTouches();
    bool touchMayEnd (int index, juce::uint32 now) const;
    void writePort (int index, float real);
    void writeChangedValues();
    void fitToEditor();
    void applyScale (float scale);

    const juce::ScopedJuceInitialiser_GUI framework;
    const Lv2Plugin& plugin;
    ZorTaveloAudioProcessor& processor;
    Host host;
    const ParameterEdits::Parameters parameters;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // The value of each parameter's port at the host, as the host last reported it or we last wrote it.
    std::array<float, ParameterIndex::count> hostValues {};
    std::array<std::atomic<bool>, ParameterIndex::count> reported {};
    std::array<bool, ParameterIndex::count> touched {};
    std::array<int, ParameterIndex::count> releaseCountdown {};
    struct GestureEnd
    {
        std::uint32_t runs = 0;
        juce::uint32 time = 0;
    };
    std::array<GestureEnd, ParameterIndex::count> gestureEnded {};
    bool fitting = false;
};
