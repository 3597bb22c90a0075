#include "screens/ZorInlineHelp.h"

#include "BinaryData.h"

#include <algorithm>

ZorInlineHelp::ZorInlineHelp()
    : Overlay (Escape::ignored)
    , closeButton (std::make_unique<SquareButton> ("CLOSE", 1))
    , backButton (std::make_unique<SquareButton> ("<< BACK", 1))
{
    // It covers the whole screen: what lies under it is neither painted nor repainted.
    setOpaque (true);
    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFFA0A0A8));

    closeButton->onMouseUp = [this] (const juce::MouseEvent&) { close(); };
    backButton->onMouseUp = [this] (const juce::MouseEvent&) { goBack(); };
    backButton->setEnabled (false);
    addAndMakeVisible (*closeButton);
    addAndMakeVisible (*backButton);
}

ZorInlineHelp::~ZorInlineHelp()
{
    dropView();
}

void ZorInlineHelp::makeView()
{
    view = std::make_unique<ZorHtmlTextEdit>();
    view->onLinkClicked = [this] (const juce::String& target) { loadPage (target, false); };

    view->editor->setScrollbarsShown (true);
    view->editor->setLookAndFeel (&lookAndFeel);

    // Body text: "Verdana" 15 points, white.
    view->fontSize = view->savedFontSize = 15.0f;
    view->applyFont();
    view->editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF404050));

    addAndMakeVisible (*view, 0);
    resized();
}

void ZorInlineHelp::dropView()
{
    if (view != nullptr)
        view->editor->setLookAndFeel (nullptr);
    view.reset();
}

void ZorInlineHelp::visibilityChanged()
{
    if (! isVisible())
        dropView();
}

void ZorInlineHelp::open()
{
    if (view == nullptr)
        makeView();

    history.clear();
    loadPage ("help_0.htm", false);
    fadeInOnTop (*this);
}

void ZorInlineHelp::loadPage (const juce::String& name, bool fromHistory)
{
    if (! fromHistory)
        history.add (name);

    backButton->setEnabled (history.size() > 1);

    auto size = 0;
    const auto* data = BinaryData::getNamedResource (name.replace (".", "_").toRawUTF8(), size);
    if (data == nullptr || size <= 0 || view == nullptr)
        return;

    // A page is text up to its terminating NUL, never read past the end of the resource. The style
    // is kept, so body text stays as the constructor set it.
    const auto* end = std::find (data, data + size, '\0');
    view->clear (false);
    view->appendHtml (juce::String::fromUTF8 (data, static_cast<int> (end - data)));
    view->editor->setCaretPosition (0); // the page is shown from its top, with the caret there
}

void ZorInlineHelp::goBack()
{
    if (history.size() == 1)
        return;

    if (! history.isEmpty())
        history.remove (history.size() - 1);

    loadPage (history.isEmpty() ? juce::String() : history[history.size() - 1], true);
}

void ZorInlineHelp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF000000));
}

void ZorInlineHelp::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (view != nullptr)
        view->setBounds (0, 0, w, h - 40);
    closeButton->setBounds (w - 140, h - 35, 120, 30);
    backButton->setBounds (w - 270, h - 35, 120, 30);
}
