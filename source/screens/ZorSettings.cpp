#include "ZorSettings.h"

#include "engine/NumberReader.h"
#include "engine/StateDocument.h"

#include <cstring>

namespace
{
const juce::Identifier settingsType ("Settings"), parametersType ("Parameters"), choicesType ("Choices"),
    itemType ("Item"), idProperty ("ID"), nameProperty ("Name"), minProperty ("Min"), maxProperty ("Max"),
    valueProperty ("Value"), textProperty ("Txt"), forProperty ("For");

constexpr int rowHeight = 30;
constexpr int animationMs = 250;
constexpr int logicalWidth = 800;
constexpr int logicalHeight = 580;

// A settings file holds a few hundred bytes; anything much larger is damaged.
constexpr juce::int64 largestSettingsFile = 1 << 20;

struct Row
{
    const char* id;
    const char* name;
    int max;
    int defaultValue;
    const char* text;
};

const Row rows[] = {
    { "show_fft", "Show analyzer", 1, 1, "Show frequency analyzer" },
    { "fill_fft", "Fill analyzer", 1, 0, "Use a filled style for the analyzer" },
    { "rounded", "Rounded edges", 1, 0, "Round the edges of the analyzer plot" },
    { "show_peak", "Show peaks", 1, 0, "Show and hold peak values" },
    { "peak_time", "Peak hold time", 2, 1, "" },
    { "meters_time", "Meters decay time", 3, 2, "" },
    { "band_info", "Show band information", 1, 1, "Show band values on mouse hover" },
    { "show_guides", "Show guide lines", 1, 0, "Show guide lines on mouse hover" },
    { "win_size", "Window size", 5, 2, "" },
    { "use_opengl", "Use OpenGL", 1, 0, "Let your GPU deal with the UI tasks" },
    { "btn_chkupd", "Check updates", 0, 0, "Click to check for updates" },
    { "btn_support", "Go to support website", 0, 0, "Click to open in default browser" },
};

// The document in a settings file, or nothing when the file is too large to be one, cannot be read,
// or fails the markup check every document from outside goes through.
std::unique_ptr<juce::XmlElement> readSettingsDocument (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MemoryBlock bytes;

    if (! in.openedOk() || in.readIntoMemoryBlock (bytes, largestSettingsFile + 1) > largestSettingsFile)
        return {};

    // An editor may have saved the file with a byte order mark.
    constexpr char byteOrderMark[] = "\xef\xbb\xbf";
    const auto* text = static_cast<const char*> (bytes.getData());
    auto size = static_cast<int> (bytes.getSize());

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
        if (child->getTagName() != parametersType.toString())
            continue;

        for (const auto* item : child->getChildIterator())
            if (! item->isTextElement())
                items.add (item);
        break;
    }
    return items;
}

juce::ValueTree makeChoices (const char* forId,
                             std::initializer_list<std::pair<const char*, juce::var>> choices)
{
    juce::ValueTree node (choicesType);
    node.setProperty (forProperty, forId, nullptr);
    for (const auto& [name, value] : choices)
    {
        juce::ValueTree item (itemType);
        item.setProperty (nameProperty, name, nullptr);
        item.setProperty (valueProperty, value, nullptr);
        node.appendChild (item, nullptr);
    }
    return node;
}
} // namespace

//==============================================================================
ZorSettings::BPC::BPC (const juce::String& id, const juce::String& label, const juce::String& text)
    : ButtonPropertyComponent (label, false)
    , buttonText (text)
{
    setComponentID (id);
    refresh();
}

void ZorSettings::BPC::buttonClicked()
{
    if (onButtonClicked)
        onButtonClicked (getComponentID());
}

juce::String ZorSettings::BPC::getButtonText() const
{
    return buttonText;
}

void ZorSettings::BackgroundCover::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xca000000));
}

//==============================================================================
ZorSettings::ZorSettings()
    : settingsTree (makeDefaultTree())
{
    settingsFilePath =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() + "/" +
        "Brelvanox" + "/" + "ZorTavelo" + "/Settings.xml";
    loadSettings();
}

ZorSettings::~ZorSettings()
{
    if (panel != nullptr)
        panel->setLookAndFeel (nullptr);

    if (listenedTree != nullptr)
        listenedTree->removeListener (this);

    saveSettings();
}

juce::ValueTree ZorSettings::makeDefaultTree()
{
    juce::ValueTree tree (settingsType);
    juce::ValueTree parameters (parametersType);

    for (const auto& row : rows)
    {
        juce::ValueTree item (itemType);
        item.setProperty (idProperty, row.id, nullptr);
        item.setProperty (nameProperty, row.name, nullptr);
        item.setProperty (minProperty, 0, nullptr);
        item.setProperty (maxProperty, row.max, nullptr);
        item.setProperty (valueProperty, row.defaultValue, nullptr);
        item.setProperty (textProperty, row.text, nullptr);
        parameters.appendChild (item, nullptr);
    }

    tree.appendChild (parameters, nullptr);
    tree.appendChild (
        makeChoices ("peak_time", { { "1 second", 1 }, { "2 seconds", 2 }, { "3 seconds", 3 } }), nullptr);
    tree.appendChild (
        makeChoices ("meters_time",
                     { { "250 ms", 250 }, { "500 ms", 500 }, { "1 second", 1000 }, { "2 seconds", 2000 } }),
        nullptr);
    tree.appendChild (makeChoices ("win_size", { { "Smaller", 0.8 },
                                                 { "Small", 0.9 },
                                                 { "Normal", 1.0 },
                                                 { "Large", 1.1 },
                                                 { "Larger", 1.3 },
                                                 { "Extra Large", 1.5 } }),
                      nullptr);
    return tree;
}

juce::ValueTree ZorSettings::loadSettings()
{
    const juce::File file (settingsFilePath);
    const auto document =
        settingsFilePath.isNotEmpty() && file.existsAsFile() ? readSettingsDocument (file) : nullptr;
    const auto stored = storedItems (document.get());
    auto parameters = settingsTree.getChildWithName (parametersType);

    // Paired by position: an item whose ID no longer matches keeps its default. Buttons store nothing.
    for (int i = 0; i < parameters.getNumChildren(); ++i)
    {
        const auto& row = rows[i];
        const auto* storedItem = stored[i];
        const bool taken = row.max > 0 && storedItem != nullptr &&
                           storedItem->getStringAttribute (idProperty.toString()) == row.id;

        parameters.getChild (i).setProperty (
            valueProperty,
            taken ? NumberReader::readInt (storedItem->getStringAttribute (valueProperty.toString()))
                  : row.defaultValue,
            nullptr);
    }

    // No file, or a damaged one: start from the defaults and put them on disk.
    if (document == nullptr && settingsFilePath.isNotEmpty())
    {
        file.create();
        saveSettings();
    }

    return settingsTree;
}

void ZorSettings::saveSettings()
{
    if (settingsFilePath.isEmpty())
        return;

    // Written through a temporary file that then replaces the old one, so a failed write never
    // leaves a truncated file behind.
    if (const auto xml = settingsTree.createXml())
        xml->writeTo (juce::File (settingsFilePath));
}

juce::var ZorSettings::getStoredValue (const juce::String& id) const
{
    return settingsTree.getChildWithName (parametersType)
        .getChildWithProperty (idProperty, id)[valueProperty];
}

juce::var ZorSettings::getChoiceValue (const juce::String& id, int index) const
{
    return settingsTree.getChildWithProperty (forProperty, id).getChild (index)[valueProperty];
}

juce::Rectangle<int> ZorSettings::getWindowSizeFor (int value) const
{
    const auto item =
        settingsTree.getChildWithName (parametersType).getChildWithProperty (idProperty, "win_size");
    const int max = item[maxProperty].toString().getIntValue();
    const int index = value < 0 ? 0 : juce::jmin (value, max);
    const auto scale = static_cast<float> (static_cast<double> (getChoiceValue ("win_size", index)));

    return { static_cast<int> (scale * static_cast<float> (logicalWidth)),
             static_cast<int> (scale * static_cast<float> (logicalHeight)) };
}

//==============================================================================
juce::PropertyComponent* ZorSettings::makeRow (const juce::ValueTree& item)
{
    const auto id = item[idProperty].toString();
    const auto name = item[nameProperty].toString();
    const auto text = item[textProperty].toString();
    const int min = item[minProperty].toString().getIntValue();
    const int max = item[maxProperty].toString().getIntValue();
    auto value = juce::ValueTree (item).getPropertyAsValue (valueProperty, nullptr);

    juce::PropertyComponent* row = nullptr;

    if (max == 0)
    {
        auto* button = new BPC (id, name, text);
        button->onButtonClicked = [this] (juce::String clickedId)
        {
            if (onSettingChanged)
                onSettingChanged (clickedId, -1);
        };
        row = button;
    }
    else if (max == 1)
    {
        row = new juce::BooleanPropertyComponent (value, name, text);
    }
    else
    {
        juce::StringArray texts;
        juce::Array<juce::var> values;
        const auto choices = settingsTree.getChildWithProperty (forProperty, id);

        if (choices.isValid())
        {
            for (int j = 0; j <= max; ++j)
            {
                texts.add (choices.getChild (j)[nameProperty].toString());
                values.add (j);
            }
        }
        else
        {
            for (int j = min; j <= max; ++j)
            {
                texts.add (juce::String (j) + text);
                values.add (j);
            }
        }

        row = new juce::ChoicePropertyComponent (value, name, texts, values);
    }

    row->setPreferredHeight (rowHeight);
    return row;
}

void ZorSettings::buildPanel()
{
    if (panel != nullptr)
        return;

    listenedTree = std::make_unique<juce::ValueTree> (settingsTree);
    listenedTree->addListener (this);

    setSize (logicalWidth, logicalHeight);
    addKeyListener (this);
    setWantsKeyboardFocus (true);

    cover.setBounds (0, 0, logicalWidth, logicalHeight);
    cover.addMouseListener (this, false);
    addChildComponent (cover);

    for (const int id :
         { int (juce::PropertyComponent::backgroundColourId),
           int (juce::BooleanPropertyComponent::backgroundColourId), int (juce::ComboBox::backgroundColourId),
           int (juce::PopupMenu::backgroundColourId), int (juce::TextButton::buttonColourId) })
        lookAndFeel.setColour (id, panelColour);

    for (const auto& item : settingsTree.getChildWithName (parametersType))
        components.add (makeRow (item));

    panel = std::make_unique<juce::PropertyPanel> ("Global Settings");
    panel->addProperties (components);

    const int h = panel->getTotalContentHeight();
    cover.shownBounds = { 100, 0, 600, h };
    cover.hiddenBounds = { 100, -h, 600, h };
    panel->setBounds (cover.hiddenBounds);
    panel->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*panel);
}

void ZorSettings::openPanel()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    hideAfterClosing.stop();
    setVisible (true);
    toFront (true);
    animator.fadeIn (&cover, animationMs);

    if (panel != nullptr)
        animator.animateComponent (panel.get(), cover.shownBounds, 1.0f, animationMs, true, 2.0, 0.0);
}

void ZorSettings::closePanel()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (panel != nullptr)
        animator.animateComponent (panel.get(), cover.hiddenBounds, 1.0f, animationMs, true, 2.0, 0.0);

    animator.fadeOut (&cover, animationMs);

    hideAfterClosing.start (animationMs, [this] { setVisible (false); });
}

void ZorSettings::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();

    if (panel != nullptr && panel->getBounds().contains (position))
        return;

    closePanel();
}

bool ZorSettings::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() &&
        ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
        closePanel();

    return false;
}

void ZorSettings::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&)
{
    const auto id = node[idProperty].toString();
    const int value = node[valueProperty].toString().getIntValue();

    saveSettings();

    if (onSettingChanged)
        onSettingChanged (id, value);
}
