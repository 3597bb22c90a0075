/*
 * Turns the editor's edits into host parameter changes. beginGesture and endGesture keep a count
 * per parameter, so only the outermost pair reaches the host. setReal wraps a lone value in a
 * gesture of its own and converts the real value by searching around the converted guess.
 */
#include "plugin/ParameterEdits.h"

#include <cmath>
#include <limits>

namespace
{
// The normalised value whose real value is nearest to `real`, exactly `real` where one exists: the
// division that makes it may round to a neighbour of the best, which would leave the engine a float step
// away from what the editor set.
float nearestNormalised (int parameterIndex, float real)
{
    // Four float steps each way from the guess, nine candidates in all; a nearer value further out
    // is not found.
    constexpr int neighbours = 4;
    const auto guess = normalisedFromReal (parameterIndex, real);
    const auto distance = [parameterIndex, real] (float v)
    {
        // Measured in double, so the difference between two neighbouring floats is not itself
        // rounded away.
        return std::abs (static_cast<double> (realFromNormalised (parameterIndex, v)) -
                         static_cast<double> (real));
    };

    auto best = guess;
    for (const float towards :
         { -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() })
    {
        auto candidate = guess;
        for (int step = 0; step < neighbours; ++step)
        {
            // Each direction starts again from the guess, and a candidate replaces the best only
            // when strictly nearer, so a tie keeps the guess.
            candidate = std::nextafter (candidate, towards);
            if (distance (candidate) < distance (best))
                best = candidate;
        }
    }
    return best;
}
} // namespace

ParameterEdits::~ParameterEdits()
{
    // Closes every level of nesting: a count of 3 takes three calls and sends the host one
    // endChangeGesture.
    for (int i = 0; i < ParameterIndex::count; ++i)
        while (isInGesture (i))
            endGesture (i);
}

bool ParameterEdits::isIndex (int parameterIndex) noexcept
{
    return parameterIndex >= 0 && parameterIndex < ParameterIndex::count;
}

void ParameterEdits::beginGesture (int parameterIndex)
{
    if (! isIndex (parameterIndex))
        return;

    // Post-increment: only the step from 0 to 1 tells the host.
    if (openGestures[static_cast<size_t> (parameterIndex)]++ == 0)
        parameters[static_cast<size_t> (parameterIndex)]->beginChangeGesture();
}

void ParameterEdits::endGesture (int parameterIndex)
{
    // An end with no open gesture, or for an unknown index, is ignored, so the count never goes
    // below zero.
    if (! isInGesture (parameterIndex))
        return;

    if (--openGestures[static_cast<size_t> (parameterIndex)] == 0)
        parameters[static_cast<size_t> (parameterIndex)]->endChangeGesture();
}

bool ParameterEdits::isInGesture (int parameterIndex) const
{
    return isIndex (parameterIndex) && openGestures[static_cast<size_t> (parameterIndex)] > 0;
}

void ParameterEdits::setReal (int parameterIndex, float real)
{
    if (! isIndex (parameterIndex))
        return;

    const bool wholeGesture = ! isInGesture (parameterIndex);
    if (wholeGesture)
        beginGesture (parameterIndex);

    parameters[static_cast<size_t> (parameterIndex)]->setValueNotifyingHost (
        nearestNormalised (parameterIndex, real));

    if (wholeGesture)
        endGesture (parameterIndex);
}
