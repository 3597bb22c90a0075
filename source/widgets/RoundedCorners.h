#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// Rounds the corners of an open polyline into a path that keeps its storage between frames. The
// result is the framework's createPathWithRoundedCorners for a path of straight lines: every inner
// corner is cut at up to `radius` (at most half the segment) on each side and joined by a quadratic
// curve through the corner as control point.
namespace RoundedCorners
{
// Where the curve around corner `join` (between `start` and `end`) begins and ends.
struct Corner
{
    juce::Point<float> begin, end;
    bool curved; // false when the outgoing segment has no length: no curve is drawn
};

inline Corner cornerAt (juce::Point<float> start, juce::Point<float> join, juce::Point<float> end,
                        float radius)
{
    const auto cutTowards = [&] (juce::Point<float> other)
    {
        const auto length = join.getDistanceFrom (other);
        return length > 0.0f ? join + (other - join) * std::min (0.5f, radius / length) : join;
    };
    return { cutTowards (start), cutTowards (end), join.getDistanceFrom (end) > 0.0f };
}

// The highest point (smallest y) of the curve that rounds `join`.
inline juce::Point<float> topOfCorner (juce::Point<float> start, juce::Point<float> join,
                                       juce::Point<float> end, float radius)
{
    const auto corner = cornerAt (start, join, end, radius);
    if (! corner.curved)
        return join;

    const auto at = [&] (float t)
    {
        const auto u = 1.0f - t;
        return corner.begin * (u * u) + join * (2.0f * u * t) + corner.end * (t * t);
    };
    const auto denominator = corner.begin.y - 2.0f * join.y + corner.end.y;
    auto best = corner.begin.y < corner.end.y ? corner.begin : corner.end;
    if (denominator != 0.0f)
    {
        const auto t = (corner.begin.y - join.y) / denominator;
        if (t > 0.0f && t < 1.0f && at (t).y < best.y)
            best = at (t);
    }
    return best;
}

// Clears `path` and fills it with the rounded version of the polyline points[0 .. count).
inline void build (juce::Path& path, const juce::Point<float>* points, int count, float radius)
{
    path.clear();
    if (count <= 0)
        return;

    path.startNewSubPath (points[0]);
    for (int k = 1; k + 1 < count; ++k)
    {
        const auto corner = cornerAt (points[k - 1], points[k], points[k + 1], radius);
        path.lineTo (corner.begin);
        if (corner.curved)
            path.quadraticTo (points[k], corner.end);
    }
    if (count > 1)
        path.lineTo (points[count - 1]);
}
} // namespace RoundedCorners
