#pragma once

#include "OneShotTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The user's global display preferences, kept in "Settings.xml" in the application-data folder, and the
// overlay that edits them. The same tree describes the rows of the panel (label, kind, text) and holds
// their values; every change is saved at once and reported through onSettingChanged.
class ZorSettings : public juce::Component, public juce::ValueTree::Listener, public juce::KeyListener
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

    // Sets every value from the settings file, paired by position and ID, and the others to their
    // defaults. A missing or damaged file (larger than 1 MiB, not UTF-8, or markup that fails the
    // check every document from outside goes through) is replaced by the defaults.
    juce::ValueTree loadSettings();
    void saveSettings();

    void buildPanel();
    void openPanel();
    void closePanel();

    // The value a choice setting's stored index stands for, or an empty var for an index with no choice.
    juce::var getChoiceValue (const juce::String& id, int index) const;

    // The editor size of a "win_size" index: the index clamped to the choices, times 800 x 580.
    juce::Rectangle<int> getWindowSizeFor (int value) const;

    juce::var getStoredValue (const juce::String& id) const;

    void mouseUp (const juce::MouseEvent& e) override;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    juce::Colour panelColour { 0xf0473b47 };
    std::function<void (juce::String id, int value)> onSettingChanged;
    std::unique_ptr<juce::ValueTree> listenedTree;
    std::unique_ptr<juce::PropertyPanel> panel;
    juce::Array<juce::PropertyComponent*> components;
    juce::LookAndFeel_V4 lookAndFeel;
    BackgroundCover cover;
    juce::String settingsFilePath;
    juce::ValueTree settingsTree;

private:
    static juce::ValueTree makeDefaultTree();
    juce::PropertyComponent* makeRow (const juce::ValueTree& item);

    OneShotTimer hideAfterClosing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorSettings)
};
