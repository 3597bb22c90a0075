/*
 * Builds and runs the settings overlay: buildPanel makes one row per stored setting and parks the
 * panel just above the top edge, openPanel fades the dimmed cover in and slides the panel down,
 * and close slides it back up, fades the cover and hides the overlay once the fade time has
 * passed. buildPanel has to run before openPanel for the panel to appear; without it only the
 * cover fades in. Rows edit the store's values, and the store's change handler and the button rows
 * both report through onSettingChanged.
 */
#include "screens/ZorSettings.h"

#include "model/ScreenSize.h"

namespace
{
constexpr int rowHeight = 30;
} // namespace

//==============================================================================
ZorSettings::BPC::BPC (const juce::String& id, const juce::String& label, const juce::String& text)
    : ButtonPropertyComponent (label, false)
    , buttonText (text)
{
    // The setting's key rides along as the component id, so buttonClicked can report which row was
    // pressed without storing it anywhere else.
    setComponentID (id);
    // refresh asks getButtonText for the caption, so the button shows buttonText as soon as the
    // row is made.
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
    : Overlay (Escape::closes)
{
    // The handler is looked up at each change, so onSettingChanged may be assigned after
    // construction; until then changes are stored but not reported.
    store.onValueChanged = [this] (const juce::String& key, int value)
    {
        if (onSettingChanged)
            onSettingChanged (key, value);
    };
}

ZorSettings::~ZorSettings()
{
    // lookAndFeel is declared after panel and so is destroyed before it; the panel has to stop
    // referring to it first.
    if (panel != nullptr)
        panel->setLookAndFeel (nullptr);
}

juce::PropertyComponent* ZorSettings::makeRow (const SettingsStore::Setting& setting)
{
    juce::PropertyComponent* row = nullptr;

    // Button rows store nothing and report a click with -1; toggle and choice rows edit the
    // store's value for their key directly.
    switch (setting.kind)
    {
        case SettingsStore::Kind::button:
        {
            auto* button = new BPC (setting.key, setting.label, setting.text);
            button->onButtonClicked = [this] (juce::String clickedId)
            {
                if (onSettingChanged)
                    onSettingChanged (clickedId, -1);
            };
            row = button;
            break;
        }
        case SettingsStore::Kind::toggle:
            row = new juce::BooleanPropertyComponent (store.getValueToEdit (setting.key), setting.label,
                                                      setting.text);
            break;
        case SettingsStore::Kind::choice:
        {
            juce::StringArray texts;
            juce::Array<juce::var> values;
            // Each choice stores its index: with choices A, B and C the values are 0, 1 and 2, so
            // the stored number is the position in setting.choices.
            for (const auto& choice : setting.choices)
            {
                values.add (texts.size());
                texts.add (choice.name);
            }
            row = new juce::ChoicePropertyComponent (store.getValueToEdit (setting.key), setting.label, texts,
                                                     values);
            break;
        }
    }

    row->setPreferredHeight (rowHeight);
    return row;
}

void ZorSettings::setLookAndFeelColours()
{
    // One colour for the backgrounds of rows, toggles, combo boxes, their pop-up menus and
    // buttons, so the panel reads as one surface.
    for (const int id : { static_cast<int> (juce::PropertyComponent::backgroundColourId),
                          static_cast<int> (juce::BooleanPropertyComponent::backgroundColourId),
                          static_cast<int> (juce::ComboBox::backgroundColourId),
                          static_cast<int> (juce::PopupMenu::backgroundColourId),
                          static_cast<int> (juce::TextButton::buttonColourId) })
        lookAndFeel.setColour (id, panelColour);
}

void ZorSettings::buildPanel()
{
    // Built only once; later calls keep the existing rows.
    if (panel != nullptr)
        return;

    setSize (ScreenSize::width, ScreenSize::height);

    cover.setBounds (0, 0, ScreenSize::width, ScreenSize::height);
    // Clicks on the cover reach this overlay's mouseUp, which closes it; the cover is added hidden
    // and shown by openPanel.
    cover.addMouseListener (this, false);
    addChildComponent (cover);

    setLookAndFeelColours();

    for (const auto& setting : SettingsStore::all())
        components.add (makeRow (setting));

    panel = std::make_unique<juce::PropertyPanel> ("Global Settings");
    // The panel takes ownership of the rows; components keeps plain pointers to them.
    panel->addProperties (components);

    const int h = panel->getTotalContentHeight();
    cover.shownBounds = { 100, 0, 600, h };
    // With h the panel's content height, the hidden bounds lie exactly one height above the top
    // edge, so the panel slides in from out of sight.
    cover.hiddenBounds = { 100, -h, 600, h };
    panel->setBounds (cover.hiddenBounds);
    panel->setLookAndFeel (&lookAndFeel);
    // Added after the cover, so it lies above it.
    addAndMakeVisible (*panel);
}

void ZorSettings::openPanel()
{
    // Otherwise a close still fading out would hide the overlay shortly after it reopens.
    hideAfterClosing.stop();
    fadeInOnTop (cover);

    // The slide starts fast and slows to a stop over the fade time.
    if (panel != nullptr)
        juce::Desktop::getInstance().getAnimator().animateComponent (panel.get(), cover.shownBounds, 1.0f,
                                                                     fadeMilliseconds, true, 2.0, 0.0);
}

void ZorSettings::close()
{
    if (panel != nullptr)
        juce::Desktop::getInstance().getAnimator().animateComponent (panel.get(), cover.hiddenBounds, 1.0f,
                                                                     fadeMilliseconds, true, 2.0, 0.0);

    fadeOut (cover);

    // The overlay is hidden only after the slide and fade have run, so both stay visible while
    // they play.
    hideAfterClosing.start (fadeMilliseconds, [this] { setVisible (false); });
}

void ZorSettings::mouseUp (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();

    // A release inside the panel's bounds leaves it open; a release anywhere else closes it.
    if (panel != nullptr && panel->getBounds().contains (position))
        return;

    close();
}
