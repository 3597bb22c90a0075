#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

// The data of the host's feature with that URI, or null when the host did not offer it.
inline const void* findLv2Feature (const LV2_Feature* const* features, const char* uri) noexcept
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}
