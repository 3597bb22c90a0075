#pragma once

#include "editor/ZorTaveloAudioProcessorEditor.h"

#include <memory>

namespace test
{
// An editor opened the way a host opens it, and closed the way a host closes it.
struct OpenEditor
{
    explicit OpenEditor (ZorTaveloAudioProcessor& p)
        : processor (p)
        , editor (dynamic_cast<ZorTaveloAudioProcessorEditor*> (p.createEditor()))
    {
    }

    ~OpenEditor()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    TaveloUI2& screen() { return *editor->mainScreen; }

    ZorTaveloAudioProcessor& processor;
    std::unique_ptr<ZorTaveloAudioProcessorEditor> editor;
};
} // namespace test
