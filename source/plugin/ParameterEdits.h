#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// How the editor changes the plug-in's settings: through the host parameters, each change inside a
// gesture (begin, values, end) so that hosts record automation and group undo by it. The parameter
// then drives the engine, one way; the engine never writes a parameter. Message thread only.
class ParameterEdits
{
public:
    using Parameters = std::array<juce::AudioProcessorParameter*, ParameterIndex::count>;

    explicit ParameterEdits (const Parameters& parametersToEdit)
        : parameters (parametersToEdit)
    {
    }

    ParameterEdits (const ParameterEdits&) = delete;
    ParameterEdits& operator= (const ParameterEdits&) = delete;

    // Ends every gesture still open: a drag that the editor's closing cut short.
    ~ParameterEdits();

    // A gesture that spans several values, such as a drag: opened once, closed once. Nested calls for
    // the same parameter are counted, and only the outermost ones reach the host.
    void beginGesture (int parameterIndex);
    void endGesture (int parameterIndex);
    bool isInGesture (int parameterIndex) const;

    // Sets the parameter to `real`, in its real units (see realParameterValue): as part of the open
    // gesture, or as a whole gesture of its own when none is open.
    void setReal (int parameterIndex, float real);

private:
    static bool isIndex (int parameterIndex) noexcept;

    Parameters parameters;
    std::array<int, ParameterIndex::count> openGestures {};
};
