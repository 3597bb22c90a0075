#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace test
{
// Paints a component (and its children) into an ARGB image at the given scale, as the screen would.
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Folder for screenshots written by tests: <build tree>/screenshots.
inline juce::File screenshotFolder()
{
    auto folder = juce::File (ZT_SCREENSHOT_DIR);
    folder.createDirectory();
    return folder;
}

inline bool savePng (const juce::Image& image, const juce::String& name)
{
    const auto file = screenshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

// Runs the message loop for a while, so that timers and asynchronous updates fire.
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace test
