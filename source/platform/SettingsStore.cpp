/*
 * Builds a tree of every setting from the table in all(), with the defaults as values, then lets
 * load() overwrite those values from Settings.xml, pairing stored items with settings by position
 * and ID. Once loaded, the store listens to its own tree: each property change is saved to disk
 * and then reported as a key and an integer. The getters find an item by its ID property inside
 * the Parameters child, and the choice lookups read the static table, not the tree.
 */
#include "platform/SettingsStore.h"

#include "input/NumberReader.h"
#include "input/StateDocument.h"
#include "model/ScreenSize.h"
#include "platform/AppDataFolder.h"
#include "platform/SettingsKeys.h"

#include <cstring>

namespace
{
// These names become the XML tags and attributes on disk, so renaming one stops load() from
// finding values in files written before.
const juce::Identifier settingsType ("Settings"), parametersType ("Parameters"), choicesType ("Choices"),
    itemType ("Item"), idProperty ("ID"), nameProperty ("Name"), minProperty ("Min"), maxProperty ("Max"),
    valueProperty ("Value"), textProperty ("Txt"), forProperty ("For");

// A settings file holds a few hundred bytes; anything much larger is damaged.
constexpr juce::int64 largestSettingsFile = 1 << 20;

using Kind = SettingsStore::Kind;
using Setting = SettingsStore::Setting;

// The document in a settings file, or nothing when the file is too large to be one, cannot be read,
// or fails the markup check every document from outside goes through.
std::unique_ptr<juce::XmlElement> readSettingsDocument (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MemoryBlock bytes;

    // Asking for one byte more than the limit tells a file of exactly 1 MiB (1048576 bytes,
    // accepted) from a larger one, which reads 1048577 bytes and is rejected.
    if (! in.openedOk() || in.readIntoMemoryBlock (bytes, largestSettingsFile + 1) > largestSettingsFile)
        return {};

    // An editor may have saved the file with a byte order mark.
    constexpr char byteOrderMark[] = "\xef\xbb\xbf";
    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = static_cast<int> (bytes.getSize());

    // The size test comes first so memcmp never reads past the end of a file shorter than three
    // bytes.
    if (size >= 3 && std::memcmp (text, byteOrderMark, 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    return StateDocument::parseUtf8 (text, size);
}

// The items of the document's "Parameters" element, in order; none when it has no such element.
juce::Array<const juce::XmlElement*> storedItems (const juce::XmlElement* document)
{
    juce::Array<const juce::XmlElement*> items;
    if (document == nullptr)
        return items;

    for (const auto* child : document->getChildIterator())
    {
        // Because of the break below, only the first Parameters element is read and any later one
        // is ignored.
        if (child->getTagName() != parametersType.toString())
            continue;

        // Whitespace between tags appears as text elements, and skipping them keeps each item's
        // index equal to its position among the items.
        for (const auto* item : child->getChildIterator())
            if (! item->isTextElement())
                items.add (item);
        break;
    }
    return items;
}

// The largest value a setting takes: its last choice, 1 for a switch, 0 for a button.
int largestValue (const Setting& setting)
{
    switch (setting.kind)
    {
        case Kind::button:
            return 0;
        case Kind::toggle:
            return 1;
        case Kind::choice:
            // For example, the window size has six choices, so its largest value is 5.
            return static_cast<int> (setting.choices.size()) - 1;
    }
    // Reached only when the kind holds a value outside the enum.
    return 0;
}

const Setting* findSetting (const juce::String& key)
{
    for (const auto& setting : SettingsStore::all())
        if (key == setting.key)
            return &setting;
    return nullptr;
}

juce::ValueTree makeItem (const Setting& setting)
{
    juce::ValueTree item (itemType);
    item.setProperty (idProperty, setting.key, nullptr);
    item.setProperty (nameProperty, setting.label, nullptr);
    // Every stored value is an index or 0/1, so the range always starts at 0.
    item.setProperty (minProperty, 0, nullptr);
    item.setProperty (maxProperty, largestValue (setting), nullptr);
    item.setProperty (valueProperty, setting.defaultValue, nullptr);
    item.setProperty (textProperty, setting.text, nullptr);
    return item;
}

juce::ValueTree makeChoices (const Setting& setting)
{
    juce::ValueTree node (choicesType);
    node.setProperty (forProperty, setting.key, nullptr);
    for (const auto& choice : setting.choices)
    {
        juce::ValueTree item (itemType);
        item.setProperty (nameProperty, choice.name, nullptr);
        item.setProperty (valueProperty, choice.value, nullptr);
        node.appendChild (item, nullptr);
    }
    return node;
}

// The settings with their defaults: the items in order, then the choices of each choice setting.
juce::ValueTree makeDefaultTree()
{
    juce::ValueTree tree (settingsType);
    juce::ValueTree parameters (parametersType);

    for (const auto& setting : SettingsStore::all())
        parameters.appendChild (makeItem (setting), nullptr);
    tree.appendChild (parameters, nullptr);

    for (const auto& setting : SettingsStore::all())
        if (setting.kind == Kind::choice)
            tree.appendChild (makeChoices (setting), nullptr);
    return tree;
}
} // namespace

const std::vector<Setting>& SettingsStore::all()
{
    using namespace SettingsKeys;
    using Choices = std::vector<Choice>;
    static const Choices seconds { { "1 second", 1 }, { "2 seconds", 2 }, { "3 seconds", 3 } };
    static const Choices decayTimes {
        { "250 ms", 250 }, { "500 ms", 500 }, { "1 second", 1000 }, { "2 seconds", 2000 }
    };
    static const Choices scales { { "Smaller", 0.8 }, { "Small", 0.9 },  { "Normal", 1.0 },
                                  { "Large", 1.1 },   { "Larger", 1.3 }, { "Extra Large", 1.5 } };

    // Order matters. load() pairs stored items by position, so inserting a setting shifts every
    // later one; those then fail the ID check and revert to their defaults.
    static const std::vector<Setting> settings {
        { showAnalyzer, "Show analyzer", Kind::toggle, 1, "Show frequency analyzer", {} },
        { fillAnalyzer, "Fill analyzer", Kind::toggle, 0, "Use a filled style for the analyzer", {} },
        { roundedAnalyzer, "Rounded edges", Kind::toggle, 0, "Round the edges of the analyzer plot", {} },
        { showPeaks, "Show peaks", Kind::toggle, 0, "Show and hold peak values", {} },
        { peakHoldTime, "Peak hold time", Kind::choice, 1, "", seconds },
        { meterDecayTime, "Meters decay time", Kind::choice, 2, "", decayTimes },
        { bandInfo, "Show band information", Kind::toggle, 1, "Show band values on mouse hover", {} },
        { guideLines, "Show guide lines", Kind::toggle, 0, "Show guide lines on mouse hover", {} },
        { windowSize, "Window size", Kind::choice, 2, "", scales },
        { useOpenGL, "Use OpenGL", Kind::toggle, 0, "Let your GPU deal with the UI tasks", {} },
        { checkUpdates, "Check updates", Kind::button, 0, "Click to check for updates", {} },
        { supportSite, "Go to support website", Kind::button, 0, "Click to open in default browser", {} },
    };
    return settings;
}

juce::File SettingsStore::getFile()
{
    return AppDataFolder::get().getChildFile ("Settings.xml");
}

SettingsStore::SettingsStore()
    : settingsTree (makeDefaultTree())
    , file (getFile())
{
    // Loading happens before the listener is attached, so filling in values neither saves once per
    // property nor calls onValueChanged.
    load();
    settingsTree.addListener (this);
}

SettingsStore::~SettingsStore()
{
    settingsTree.removeListener (this);
    save();
}

void SettingsStore::load()
{
    // A missing file and an unreadable one both leave document null, and both lead to the defaults
    // being written below.
    const auto document = file.existsAsFile() ? readSettingsDocument (file) : nullptr;
    const auto stored = storedItems (document.get());
    auto parameters = settingsTree.getChildWithName (parametersType);

    // Paired by position: an item whose ID no longer matches keeps its default. Buttons store nothing.
    for (int i = 0; i < parameters.getNumChildren(); ++i)
    {
        // The tree was built from all(), so index i names the same setting in both. stored[i]
        // gives nullptr once i passes the stored items, because juce::Array bounds-checks
        // operator[].
        const auto& setting = all()[static_cast<size_t> (i)];
        const auto* storedItem = stored[i];
        const bool taken = setting.kind != Kind::button && storedItem != nullptr &&
                           storedItem->getStringAttribute (idProperty.toString()) == setting.key;

        parameters.getChild (i).setProperty (
            valueProperty,
            taken ? NumberReader::readInt (storedItem->getStringAttribute (valueProperty.toString()))
                  : setting.defaultValue,
            nullptr);
    }

    // No file, or a damaged one: start from the defaults and put them on disk.
    if (document == nullptr)
    {
        // This creates the folder and an empty file before save() writes the defaults into it.
        file.create();
        save();
    }
}

void SettingsStore::save()
{
    // Written through a temporary file that then replaces the old one, so a failed write never
    // leaves a truncated file behind.
    if (const auto xml = settingsTree.createXml())
        xml->writeTo (file);
}

void SettingsStore::valueTreePropertyChanged (juce::ValueTree& item, const juce::Identifier&)
{
    // Any property change on any item arrives here. The value goes through a string, so a var
    // holding 2 or "2" both report 2.
    const auto key = item[idProperty].toString();
    const int value = item[valueProperty].toString().getIntValue();

    // The save comes before the callback, so a handler that reads the file already sees the new
    // value.
    save();

    if (onValueChanged)
        onValueChanged (key, value);
}

juce::var SettingsStore::getStoredValue (const juce::String& key) const
{
    // An unknown key gives an invalid child and so a void var, which getStoredInt turns into 0.
    return settingsTree.getChildWithName (parametersType)
        .getChildWithProperty (idProperty, key)[valueProperty];
}

int SettingsStore::getStoredInt (const juce::String& key) const
{
    return getStoredValue (key).toString().getIntValue();
}

juce::Value SettingsStore::getValueToEdit (const juce::String& key)
{
    return settingsTree.getChildWithName (parametersType)
        .getChildWithProperty (idProperty, key)
        .getPropertyAsValue (valueProperty, nullptr);
}

juce::var SettingsStore::getChoiceValue (const juce::String& key, int index) const
{
    const auto* setting = findSetting (key);
    // Both an unknown key and an index outside the choices return the empty var; for instance,
    // index 6 of the window size.
    if (setting == nullptr || index < 0 || index >= static_cast<int> (setting->choices.size()))
        return {};
    return setting->choices[static_cast<size_t> (index)].value;
}

SettingsStore::WindowSize SettingsStore::getWindowSizeFor (int index) const
{
    // findSetting cannot return null here because the window size is in the table.
    const auto& sizes = findSetting (SettingsKeys::windowSize)->choices;
    // Out-of-range indices are clamped rather than rejected: 9 becomes 5 (scale 1.5) and -1
    // becomes 0 (scale 0.8).
    const int clamped = juce::jlimit (0, static_cast<int> (sizes.size()) - 1, index);
    // The choice values are stored as doubles in a var, so the value is read as a double first and
    // then narrowed to float.
    const auto scale = static_cast<float> (static_cast<double> (sizes[static_cast<size_t> (clamped)].value));

    // The cast to int truncates, so a scaled size of 540.9 pixels becomes 540.
    return { static_cast<int> (scale * static_cast<float> (ScreenSize::width)),
             static_cast<int> (scale * static_cast<float> (ScreenSize::height)) };
}
