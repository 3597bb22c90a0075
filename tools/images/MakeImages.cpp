// Draws the images embedded in the plug-in and writes them as PNG files into the folder given as the
// first argument (resources/ of the source tree):
//   logo_Zor_150x48.png     the maker's logo, above the product logo on the knob panel
//   Tavelo_logo_180x48.png  the product logo
// and each logo again at 2, 3 and 4 pixels per unit, for denser screens and zoomed windows, with the
// density after the size: logo_Zor_150x48_x2.png and so on.
// They sit on the panel's dark background; the backgrounds are transparent. The fonts are read from
// fixed files, so the output does not depend on the fonts installed otherwise.
// The stand-alone app's desktop icon, the maker's badge alone, goes into the folder given as the second
// argument (packaging/icons/ of the source tree) as icon_<size>.png at each size of the icon theme.

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <vector>

namespace
{
const juce::Colour panel { 0xff2a232d };     // the knob panel's background
const juce::Colour lightBlue { 0xff9ecbe8 }; // knob captions and labels
const juce::Colour deepBlue { 0xff3d7cb0 };

juce::Typeface::Ptr loadTypeface (const juce::String& path)
{
    juce::MemoryBlock data;
    if (! juce::File (path).loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Text laid out as an outline, with extra space between the letters.
juce::Path textPath (const juce::String& text, const juce::Font& font, float x, float baseline,
                     float extraSpacing = 0.0f)
{
    juce::Path path;
    auto position = x;
    for (const auto character : text)
    {
        juce::GlyphArrangement glyph;
        glyph.addLineOfText (font, juce::String::charToString (character), position, baseline);
        glyph.createPath (path);
        position += font.getStringWidthFloat (juce::String::charToString (character)) + extraSpacing;
    }
    return path;
}

// The badge's side in the maker's logo; every measure of the badge is given for this side.
constexpr float badgeSide = 38.0f;

// The maker's badge: a light blue rounded square with a "Z", drawn into a square of any size.
void drawBadge (juce::Graphics& g, juce::Rectangle<float> badge)
{
    const auto scale = badge.getWidth() / badgeSide;
    g.setGradientFill (juce::ColourGradient (lightBlue.brighter (0.3f), badge.getX(), badge.getY(), deepBlue,
                                             badge.getRight(), badge.getBottom(), false));
    g.fillRoundedRectangle (badge, 9.0f * scale);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawRoundedRectangle (badge.reduced (0.5f * scale), 8.5f * scale, 1.0f * scale);

    // The "Z": a flat top, a falling diagonal and a flat bottom, with softened corners.
    const auto at = [&] (float x, float y) { return badge.getTopLeft() + juce::Point (x, y) * scale; };
    juce::Path zed;
    zed.startNewSubPath (at (9.5f, 9.5f));
    zed.lineTo (at (28.0f, 9.5f));
    zed.lineTo (at (10.0f, 28.5f));
    zed.lineTo (at (28.5f, 28.5f));
    const juce::PathStrokeType stroke (4.0f * scale, juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);
    g.setColour (panel.withAlpha (0.35f));
    g.strokePath (zed, stroke, juce::AffineTransform::translation (0.0f, 1.0f * scale));
    g.setColour (panel);
    g.strokePath (zed, stroke);
}

// The desktop icon: the badge with a margin of a sixteenth of the side, as icon themes leave.
juce::Image makeIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto side = static_cast<float> (size);
    drawBadge (g, juce::Rectangle<float> (side, side).reduced (side / 16.0f));
    return image;
}

// The pixel densities the logos are drawn at; the knob panel embeds each.
constexpr int logoDensities[] = { 1, 2, 3, 4 };

// A transparent image of a size in units at a density, with a context that draws in those units.
struct DenseCanvas
{
    DenseCanvas (int width, int height, int density)
        : image (juce::Image::ARGB, width * density, height * density, true)
        , g (image)
    {
        if (density != 1)
            g.addTransform (juce::AffineTransform::scale (static_cast<float> (density)));
    }

    juce::Image image;
    juce::Graphics g;
};

// The maker's logo: the badge, the word "Zor" and the maker's name underneath.
juce::Image makeMakerLogo (const juce::Typeface::Ptr& bold, const juce::Typeface::Ptr& regular, int density)
{
    DenseCanvas canvas (150, 48, density);
    auto& g = canvas.g;

    drawBadge (g, { 3.0f, 5.0f, badgeSide, badgeSide });

    const juce::Font wordFont (bold);
    const auto word = textPath ("Zor", wordFont.withHeight (34.0f), 48.0f, 30.0f, 0.5f);
    g.setGradientFill (
        juce::ColourGradient (juce::Colours::white, 0.0f, 6.0f, lightBlue, 0.0f, 31.0f, false));
    g.fillPath (word);

    const juce::Font nameFont (regular);
    g.setColour (lightBlue);
    g.fillPath (textPath ("BRELVANOX", nameFont.withHeight (10.0f), 49.0f, 43.0f, 2.2f));
    return canvas.image;
}

// The product logo: "Tavelo" with an EQ curve sweeping underneath.
juce::Image makeProductLogo (const juce::Typeface::Ptr& bold, int density)
{
    DenseCanvas canvas (180, 48, density);
    auto& g = canvas.g;

    // Centred: the six letters have five gaps of extra spacing between them.
    const auto wordFont = juce::Font (bold).withHeight (38.0f);
    const auto spacing = 0.5f;
    const auto wordWidth = wordFont.getStringWidthFloat ("Tavelo") + 5.0f * spacing;
    const auto word = textPath ("Tavelo", wordFont, (180.0f - wordWidth) * 0.5f, 29.0f, spacing);

    // A response with a low cut, a bell and a high roll-off sweeping under the word, as a glowing line.
    juce::Path curve;
    curve.startNewSubPath (3.0f, 46.0f);
    curve.cubicTo (12.0f, 40.0f, 20.0f, 40.0f, 52.0f, 40.0f);
    curve.cubicTo (72.0f, 40.0f, 78.0f, 34.5f, 90.0f, 34.5f);
    curve.cubicTo (102.0f, 34.5f, 108.0f, 40.0f, 128.0f, 40.0f);
    curve.cubicTo (160.0f, 40.0f, 168.0f, 40.0f, 177.0f, 46.0f);

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    for (const auto& [width, alpha] : { std::pair (5.0f, 0.10f), std::pair (3.0f, 0.22f) })
    {
        g.setColour (lightBlue.withAlpha (alpha));
        g.strokePath (curve, juce::PathStrokeType (width, joint, juce::PathStrokeType::rounded));
    }
    g.setGradientFill (juce::ColourGradient (lightBlue, 90.0f, 34.0f, deepBlue, 0.0f, 46.0f, true));
    g.strokePath (curve, juce::PathStrokeType (1.5f, joint, juce::PathStrokeType::rounded));

    g.setColour (panel.withAlpha (0.6f));
    g.fillPath (word, juce::AffineTransform::translation (0.0f, 1.5f));
    g.setGradientFill (
        juce::ColourGradient (juce::Colours::white, 0.0f, 2.0f, lightBlue, 0.0f, 30.0f, false));
    g.fillPath (word);
    return canvas.image;
}

// The file name of a logo at a density: the name alone at one pixel per unit.
juce::String logoFileName (const juce::String& name, int density)
{
    return name + (density == 1 ? juce::String() : "_x" + juce::String (density)) + ".png";
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

// The sizes of the desktop icon: those the icon theme's fixed-size folders hold.
constexpr int iconSizes[] = { 16, 24, 32, 48, 64, 128, 256 };

// Draws the images and writes them into their folders; returns the process's exit code.
int writeImages (const juce::File& folder, const juce::File& iconFolder)
{
    const auto bold = loadTypeface ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    const auto regular = loadTypeface ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (bold == nullptr || regular == nullptr)
    {
        std::cerr << "the DejaVu Sans fonts are missing (Debian package fonts-dejavu-core)\n";
        return 1;
    }

    folder.createDirectory();
    iconFolder.createDirectory();

    std::vector<std::pair<juce::Image, juce::File>> images;
    for (const auto density : logoDensities)
    {
        images.emplace_back (makeMakerLogo (bold, regular, density),
                             folder.getChildFile (logoFileName ("logo_Zor_150x48", density)));
        images.emplace_back (makeProductLogo (bold, density),
                             folder.getChildFile (logoFileName ("Tavelo_logo_180x48", density)));
    }
    for (const auto size : iconSizes)
        images.emplace_back (makeIcon (size),
                             iconFolder.getChildFile ("icon_" + juce::String (size) + ".png"));

    for (const auto& [image, file] : images)
        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: MakeImages <resources folder> <icon folder>\n";
        return 2;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto result = writeImages (here.getChildFile (argv[1]), here.getChildFile (argv[2]));

    // The font caches are framework singletons; they go before the program's statics do.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
