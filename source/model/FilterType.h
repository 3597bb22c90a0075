#pragma once

// Filter type codes, as stored in EQSettings and in the band type parameters.
namespace FilterType
{
enum Code : int
{
    peak = 0,
    lowShelf = 1,
    highShelf = 2,
    lowPass = 3,
    highPass = 4,
    bandPass = 5,
};

constexpr bool isValid (int code) noexcept
{
    return code >= peak && code <= bandPass;
}

// The name a type shows on the band buttons and in the band information; empty for an unknown code.
constexpr const char* name (int code) noexcept
{
    constexpr const char* names[] = { "Peak", "Lo-Shelf", "Hi-Shelf", "Lo-Pass", "Hi-Pass", "BandPass" };
    return isValid (code) ? names[code] : "";
}

// The type a band takes while it is soloed, so that only its region is heard.
constexpr int soloSubstitute (int code) noexcept
{
    switch (code)
    {
        case peak:
            return bandPass;
        case lowShelf:
            return lowPass;
        case highShelf:
            return highPass;
        default:
            return code;
    }
}
} // namespace FilterType
