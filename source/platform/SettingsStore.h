#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

// The user's global display preferences, kept in "Settings.xml" in the program's application-data
// folder. One tree describes every setting (ID, label, range, text, the choices of those that have
// them) and holds its value; the file is that tree. The store loads the file when it is made and saves
// it when it goes; after that, every change of a value is saved at once and reported through
// onValueChanged. Message thread only.
class SettingsStore : private juce::ValueTree::Listener
{
public:
    // How a setting is edited: a button that reports a click and stores nothing, an on/off switch, or a
    // list of choices whose index is stored.
    enum class Kind
    {
        button,
        toggle,
        choice,
    };

    struct Choice
    {
        const char* name;
        juce::var value;
    };

    struct Setting
    {
        const char* key; // one of SettingsKeys
        const char* label;
        Kind kind;
        int defaultValue;
        const char* text; // a switch's description, a button's caption
        std::vector<Choice> choices;
    };

    // Every setting, in the file's order.
    static const std::vector<Setting>& all();

    // "Settings.xml" in the program's application-data folder.
    static juce::File getFile();

    SettingsStore();
    ~SettingsStore() override;

    // Sets every value from the settings file, paired by position and ID, and the others to their
    // defaults. A missing or damaged file (larger than 1 MiB, not UTF-8, or markup that fails the
    // check every document from outside goes through) is replaced by the defaults.
    void load();
    void save();

    juce::var getStoredValue (const juce::String& key) const;
    // The stored value as a whole number, as the program applies it.
    int getStoredInt (const juce::String& key) const;
    // The stored value of a setting, for an editor to change in place.
    juce::Value getValueToEdit (const juce::String& key);

    // The value a choice setting's index stands for, or an empty var for an index with no choice.
    juce::var getChoiceValue (const juce::String& key, int index) const;

    // The editor size of a window-size index: the index clamped to the choices, times the screen size.
    struct WindowSize
    {
        int width = 0;
        int height = 0;
    };
    WindowSize getWindowSizeFor (int index) const;

    juce::ValueTree settingsTree;
    std::function<void (const juce::String& key, int value)> onValueChanged;

private:
    void valueTreePropertyChanged (juce::ValueTree& item, const juce::Identifier& property) override;

    const juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStore)
};
