#pragma once

#include "platform/SettingsStore.h"
#include "screens/Overlay.h"
#include "widgets/OneShotTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The overlay that edits the user's display preferences: a panel of rows, one a setting, that slides
// down over a dimmed cover. It owns the store it edits. Every change of a stored value and every click
// on a button row (with the value -1) is reported through onSettingChanged. Escape or a click beside
// the panel closes it.
class ZorSettings : public Overlay
{
public:
    // A row with a button: a click reports the row's id, nothing is stored.
    class BPC : public juce::ButtonPropertyComponent
    {
    public:
        BPC (const juce::String& id, const juce::String& label, const juce::String& text);

        void buttonClicked() override;
        juce::String getButtonText() const override;

        std::function<void (juce::String)> onButtonClicked;
        juce::String buttonText;
    };

    // The dimmed area around the panel; a click on it closes the panel.
    class BackgroundCover : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        juce::Rectangle<int> shownBounds, hiddenBounds;
    };

    ZorSettings();
    ~ZorSettings() override;

    void buildPanel();
    void openPanel();

    // Slides the panel up and fades the cover out, then hides the overlay.
    void close() override;

    void mouseUp (const juce::MouseEvent& e) override;

    SettingsStore store;
    juce::Colour panelColour { 0xf0473b47 };
    std::function<void (juce::String id, int value)> onSettingChanged;
    std::unique_ptr<juce::PropertyPanel> panel;
    juce::Array<juce::PropertyComponent*> components;
    juce::LookAndFeel_V4 lookAndFeel;
    BackgroundCover cover;

private:
    juce::PropertyComponent* makeRow (const SettingsStore::Setting& setting);
    void setLookAndFeelColours();

    OneShotTimer hideAfterClosing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorSettings)
};
