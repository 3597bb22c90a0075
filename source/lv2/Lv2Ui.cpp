#include "lv2/Lv2Ui.h"

#include "lv2/Lv2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <limits>
#include <utility>

namespace juce
{
// The framework's Linux event loop: one pass over what is pending, without waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr float unknown = std::numeric_limits<float>::quiet_NaN();
constexpr int touchReleaseIdles = 2;
constexpr std::uint32_t runsBeforeRelease = 2;
// A host that runs no blocks still hears a touch end this long after its gesture ended.
constexpr juce::uint32 touchReleaseLimitMs = 1000;
// The host scales the editor can take; others leave it at its own size.
constexpr float smallestScale = 0.25f, largestScale = 8.0f;

// The host's UI thread runs the framework's messages: it is the message thread while it calls us.
void becomeMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

float hostScale (const LV2_Feature* const* features, const LV2_URID_Map* map)
{
    const auto* options =
        static_cast<const LV2_Options_Option*> (findLv2Feature (features, LV2_OPTIONS__options));
    if (options == nullptr || map == nullptr)
        return 1.0f;

    const auto key = map->map (map->handle, LV2_UI__scaleFactor);
    const auto floatType = map->map (map->handle, LV2_ATOM__Float);
    for (auto option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key != key || option->type != floatType || option->size != sizeof (float) ||
            option->value == nullptr)
            continue;
        const float scale = *static_cast<const float*> (option->value);
        if (std::isfinite (scale) && scale >= smallestScale && scale <= largestScale)
            return scale;
    }
    return 1.0f;
}
} // namespace

Lv2Ui* Lv2Ui::create (LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                      const LV2_Feature* const* features)
{
    auto* plugin = const_cast<Lv2Plugin*> (
        static_cast<const Lv2Plugin*> (findLv2Feature (features, LV2_INSTANCE_ACCESS_URI)));
    Host host;
    host.write = write;
    host.controller = controller;
    host.parent = const_cast<void*> (findLv2Feature (features, LV2_UI__parent));
    host.resize = static_cast<const LV2UI_Resize*> (findLv2Feature (features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*> (findLv2Feature (features, LV2_UI__touch));
    host.map = static_cast<const LV2_URID_Map*> (findLv2Feature (features, LV2_URID__map));
    host.scale = hostScale (features, host.map);

    if (plugin == nullptr || host.parent == nullptr || write == nullptr || widget == nullptr)
        return nullptr;

    const juce::ScopedJuceInitialiser_GUI framework;
    becomeMessageThread();
    // One editor per instance: a second user interface of the same instance is refused.
    if (plugin->getProcessor().getActiveEditor() != nullptr)
        return nullptr;
    auto* ui = new Lv2Ui (*plugin, host);
    *widget = ui->getWindowHandle();
    return ui;
}

Lv2Ui::Lv2Ui (Lv2Plugin& instance, const Host& hostFeatures)
    : plugin (instance)
    , processor (instance.getProcessor())
    , host (hostFeatures)
    , parameters (processor.getHostParameters())
    , editor (processor.createEditorIfNeeded())
{
    hostValues.fill (unknown);
    for (auto& flag : reported)
        flag = true;
    for (auto* parameter : parameters)
        parameter->addListener (this);

    setOpaque (true);
    addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    editor->setScaleFactor (host.scale);
    fitToEditor();
    addToDesktop (0, host.parent);
    setVisible (true);
}

Lv2Ui::~Lv2Ui()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);

    for (int index = 0; index < ParameterIndex::count; ++index)
        if (touched[static_cast<size_t> (index)] || releaseCountdown[static_cast<size_t> (index)] > 0)
            touch (index, false);

    editor->removeComponentListener (this);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    removeFromDesktop();
}

void Lv2Ui::portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format,
                       const void* buffer) noexcept
{
    if (format != 0 || size != sizeof (float) || buffer == nullptr)
        return;
    if (port < Lv2Ports::firstParameter || port >= Lv2Ports::enabled)
        return;

    hostValues[port - Lv2Ports::firstParameter] = *static_cast<const float*> (buffer);
}

int Lv2Ui::idle()
{
    becomeMessageThread();
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
    writeChangedValues();
    releaseEndedTouches();
    return 0;
}

std::uint32_t Lv2Ui::getOptions (LV2_Options_Option* options)
{
    if (options == nullptr || host.map == nullptr)
        return LV2_OPTIONS_ERR_UNKNOWN;

    const auto key = host.map->map (host.map->handle, LV2_UI__scaleFactor);
    for (auto option = options; option->key != 0; ++option)
    {
        if (option->key != key)
            continue;
        option->type = host.map->map (host.map->handle, LV2_ATOM__Float);
        option->size = sizeof (float);
        option->value = &host.scale;
    }
    return LV2_OPTIONS_SUCCESS;
}

std::uint32_t Lv2Ui::setOptions (const LV2_Options_Option* options)
{
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature* const features[] = { &optionsFeature, nullptr };
    const float scale = hostScale (features, host.map);
    if (options != nullptr && scale != host.scale)
    {
        host.scale = scale;
        editor->setScaleFactor (scale);
        fitToEditor();
    }
    return LV2_OPTIONS_SUCCESS;
}

void Lv2Ui::parameterValueChanged (int index, float value)
{
    const auto row = static_cast<size_t> (index);
    if (row >= reported.size())
        return;

    // Values of an edit go out at once, inside its touch; anything else on the next idle call.
    if (juce::MessageManager::existsAndIsCurrentThread() && touched[row])
        writePort (index, realFromNormalised (index, value));
    else
        reported[row] = true;
}

// A touch is let go after its gesture ended, not at once: two idle calls later, and once two run() calls
// have ended since (the first may have begun before the last write), so hosts that take the UI's writes
// in with their next block (rather than in the write call) still hear the last value inside the touch.
// A host that runs no blocks hears the end a second later. A gesture that starts again meanwhile keeps
// the touch.
void Lv2Ui::parameterGestureChanged (int index, bool starting)
{
    const auto row = static_cast<size_t> (index);
    if (row >= touched.size() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    touched[row] = starting;
    if (! starting)
    {
        releaseCountdown[row] = touchReleaseIdles;
        gestureEnded[row] = { plugin.completedRuns(), juce::Time::getMillisecondCounter() };
    }
    else if (std::exchange (releaseCountdown[row], 0) == 0)
        touch (index, true);
}

void Lv2Ui::releaseEndedTouches()
{
    const auto now = juce::Time::getMillisecondCounter();
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        const auto row = static_cast<size_t> (index);
        auto& countdown = releaseCountdown[row];
        if (countdown > 1)
            --countdown;
        else if (countdown == 1 && touchMayEnd (index, now))
        {
            countdown = 0;
            touch (index, false);
        }
    }
}

bool Lv2Ui::touchMayEnd (int index, juce::uint32 now) const
{
    const auto& ended = gestureEnded[static_cast<size_t> (index)];
    return plugin.completedRuns() - ended.runs >= runsBeforeRelease ||
           now - ended.time >= touchReleaseLimitMs;
}

void Lv2Ui::touch (int index, bool grabbed)
{
    if (host.touch != nullptr && host.touch->touch != nullptr)
        host.touch->touch (host.touch->handle, Lv2Ports::firstParameter + static_cast<std::uint32_t> (index),
                           grabbed);
}

void Lv2Ui::writePort (int index, float real)
{
    hostValues[static_cast<size_t> (index)] = real;
    host.write (host.controller, Lv2Ports::firstParameter + static_cast<std::uint32_t> (index),
                sizeof (float), 0, &real);
}

// A value is written when the parameter no longer holds what the host's port gives it: the comparison
// is made as the plug-in applies a port, so a value that came from the port is never written back. A
// port the host has moved and run() has not applied yet waits until it has.
void Lv2Ui::writeChangedValues()
{
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        const auto row = static_cast<size_t> (index);
        const float portValue = hostValues[row];
        float hostValue = portValue;
        if (! reported[row].load() || plugin.isPending (index, portValue) ||
            ! Lv2Ports::limitToRange (index, hostValue))
            continue;

        reported[row] = false;
        const float value = parameters[row]->getValue();
        if (normalisedFromReal (index, hostValue) != value)
            writePort (index, realFromNormalised (index, value));
    }
}

void Lv2Ui::fitToEditor()
{
    const juce::ScopedValueSetter<bool> guard (fitting, true);
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (area.getWidth(), area.getHeight());
    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize (host.resize->handle, area.getWidth(), area.getHeight());
}

void Lv2Ui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! fitting)
        fitToEditor();
}

void Lv2Ui::resized()
{
    if (fitting)
        return;

    const juce::ScopedValueSetter<bool> guard (fitting, true);
    const auto area = editor->getLocalArea (this, getLocalBounds());
    editor->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
}

void Lv2Ui::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
