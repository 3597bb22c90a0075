#pragma once

#include "platform/AppDataFolder.h"
#include "platform/SettingsStore.h"
#include "support/FreshHome.h"

namespace test
{
// A fresh HOME (FreshHome) and where the plug-in's settings and crash log go inside it.
class ScopedHome : public FreshHome
{
public:
    juce::File settingsFolder() const { return AppDataFolder::get(); }
    juce::File settingsFile() const { return SettingsStore::getFile(); }
};
} // namespace test
