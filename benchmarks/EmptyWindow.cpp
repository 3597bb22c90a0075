// The floor of an idle editor's cost: a window of the framework with nothing in it, of the editor's size,
// shown as the stand-alone app shows its editor. scripts/benchmark_editor.py measures it beside the app.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int editorWidth = 800, editorHeight = 580;

class EmptyWindow : public juce::DocumentWindow
{
public:
    EmptyWindow()
        : DocumentWindow ("Empty Window", juce::Colours::black, DocumentWindow::closeButton)
    {
        setContentOwned (new juce::Component(), false);
        getContentComponent()->setSize (editorWidth, editorHeight);
        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::quit(); }
};

class EmptyWindowApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Empty Window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise (const juce::String&) override { window = std::make_unique<EmptyWindow>(); }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<EmptyWindow> window;
};
} // namespace

START_JUCE_APPLICATION (EmptyWindowApp)
