#include "widgets/SquareButton.h"

namespace
{
// Narrowest a squashed line may get before its font shrinks instead.
constexpr float minimumHorizontalScale = 0.7f;
// Keeps a line shrunk to the limit clear of the ellipsis the squashing would otherwise add.
constexpr float fitMargin = 0.98f;
// Keeps the caption's ink off the rounded left and right edges.
constexpr float captionInset = 1.0f;
} // namespace

SquareButton::SquareButton (const juce::String& caption, int pushModeToUse)
    : juce::Button (caption)
    , onText (caption)
    , offText (caption)
{
    setPushMode (pushModeToUse);
}

SquareButton::~SquareButton() = default;

void SquareButton::setState (int value)
{
    state = value;
    repaint();
}

void SquareButton::setPushMode (int value)
{
    pushMode = value;
    if (value == 1)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SquareButton::setTexts (const juce::String& off, const juce::String& on)
{
    offText = off;
    onText = on.isNotEmpty() ? on : off;
    repaint();
}

void SquareButton::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (pushMode == 0)
        state = state == 0 ? 1 : 0;

    if (onMouseUp)
        onMouseUp (e);

    repaint();
}

void SquareButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto width = getWidth();
    const auto height = getHeight();

    // Push mode wins over the state; no hover or pressed look.
    const auto background = pushMode == 1 ? 0xff505570u : (state != 0 ? 0xfffffafau : 0xff404244u);
    g.setColour (juce::Colour (background));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 2.0f);

    if (icon)
    {
        const auto side = static_cast<float> (juce::jmin (width, height));
        icon (g, { (static_cast<float> (width) - side) * 0.5f, 0.0f, side, side });
    }

    // Disabled wins over the state.
    const auto caption = ! isEnabled() ? 0xff808080u : (state != 0 ? 0xff000000u : 0xffffffffu);
    g.setColour (juce::Colour (caption));
    const juce::Font font (juce::jmin (static_cast<float> (height) * 0.6f, 14.0f));
    layOutCaption (state != 0 ? onText : offText, getLocalBounds().toFloat().reduced (captionInset, 0.0f),
                   font)
        .draw (g);
}

juce::GlyphArrangement SquareButton::layOutCaption (const juce::String& text, juce::Rectangle<float> area,
                                                    const juce::Font& font)
{
    const auto lines = juce::StringArray::fromLines (text);
    if (lines.isEmpty())
        return {};

    const auto lineHeight =
        juce::jmin (font.getHeight(), area.getHeight() / static_cast<float> (lines.size()));
    auto slot = area.withSizeKeepingCentre (area.getWidth(), lineHeight * static_cast<float> (lines.size()))
                    .withHeight (lineHeight);

    juce::GlyphArrangement glyphs;
    for (const auto& untrimmed : lines)
    {
        const auto line = untrimmed.trim();
        auto lineFont = font.withHeight (lineHeight);
        const auto squashedWidth = lineFont.getStringWidthFloat (line) * minimumHorizontalScale;
        if (squashedWidth > area.getWidth() * fitMargin)
            lineFont.setHeight (lineHeight * area.getWidth() * fitMargin / squashedWidth);

        // A single line is squashed to fit, never wrapped.
        glyphs.addFittedText (lineFont, line, slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight(),
                              juce::Justification::centred, 1, minimumHorizontalScale);
        slot.translate (0.0f, lineHeight);
    }
    return glyphs;
}
