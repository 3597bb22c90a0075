#pragma once

#include <juce_core/juce_core.h>

// The maker's web site. Its root is a build setting (ZT_SITE_ROOT, an https address ending in "/");
// every address of the site that the program uses is made here from it.
namespace MakerSite
{
// Product identifier the site knows this plug-in by.
constexpr auto productId = "KQX9";

inline juce::String root()
{
    return ZT_SITE_ROOT;
}

// Replies with the latest released version of this product as plain text.
inline juce::String versionCheckAddress (const juce::String& siteRoot = root())
{
    return siteRoot + "verifyversion.asp?PID=" + productId;
}

// Opened in the default browser by the settings row "Go to support website".
inline juce::String supportAddress()
{
    return root() + "?a=support";
}
} // namespace MakerSite
