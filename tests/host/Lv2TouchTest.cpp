// The built LV2 plug-in's user interface in a host made as most LV2 hosts are made: lilv loads the plug-in,
// suil the user interface, plain Xlib makes the host's window (no framework code in this program). The
// editor is used with real mouse input (xdotool, through the X server) while the host runs audio on a
// thread of its own: every value the interface writes for an edit lies inside a touch of its own port; a
// state restored on another thread, with the interface open or before it opens, reaches the host's ports
// through the interface's writes, while what the host moved itself is never written back; the interface
// takes the host's scale; it closes (mid-drag too) and opens again, and goes before the plug-in, without
// a fault.
#include "support/LilvBundle.h"
#include "support/UridMap.h"
#include "support/WindowManagerAtoms.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <gtest/gtest.h>

// After every C++ header: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// How long anything the test waits for may take (generous: a sanitizer build is slow), and how often the
// host calls the interface's idle function meanwhile.
constexpr auto deadline = 30s;
constexpr auto idlePeriod = 10ms;

//==============================================================================
// The editor's layout at its normal size (a fresh settings file): the EQ display above the knob panel.
struct Point
{
    int x, y;
};

Point operator+ (Point a, Point b)
{
    return { a.x + b.x, a.y + b.y };
}

Point operator- (Point a, Point b)
{
    return { a.x - b.x, a.y - b.y };
}

constexpr int editorWidth = 800, editorHeight = 580, displayHeight = 300;
// Where the host puts its window on the screen (there is no window manager to move it).
constexpr Point windowOrigin { 40, 30 };

// Places on the editor, in its own pixels.
constexpr Point band1Switch { 95 + 35, displayHeight + 225 + 15 };
constexpr Point band1GainKnob { 95 + 35, displayHeight + 75 + 25 }; // the dial above its text box
constexpr Point masterSwitch { 610 + 30, displayHeight + 225 + 15 };

// The display's axes: ten octaves from 20 Hz across the width, +24 dB at the top to -24 dB at the bottom.
double frequencyAt (int x)
{
    return 20.0 * std::pow (2.0, 10.0 * x / editorWidth);
}

double gainAt (int y)
{
    return 24.0 - 48.0 * y / displayHeight;
}

// Where a band's dot is drawn: the pixel its frequency and gain fall in.
Point dotOf (double frequency, double gain)
{
    return { static_cast<int> (editorWidth * std::log2 (frequency / 20.0) / 10.0),
             static_cast<int> (displayHeight * (24.0 - gain) / 48.0) };
}

const Point band2Dot = dotOf (1000.0, 0.0);
const Point band2Dragged = band2Dot + Point { 40, -50 };
const Point band3Dot = dotOf (4200.0, 0.0);

// A knob turns through its whole range over 250 pixels of vertical drag, in 0.1 dB steps for a band's gain.
constexpr int knobDragPixels = 40;
constexpr double knobGainStep = 0.1;
const double draggedKnobGain =
    std::round ((-24.0 + (0.5 + knobDragPixels / 250.0) * 48.0) / knobGainStep) * knobGainStep;

// One notch of the wheel, as the editor reads an X wheel button.
constexpr double wheelNotch = 50.0 / 256.0;

// The rounding of a port's single-precision value in its real units.
constexpr double hertzTolerance = 2.0e-3, decibelTolerance = 1.0e-5, qTolerance = 1.0e-5;

enum class Input
{
    click,
    doubleClick,
    drag,
    wheelUp,
    pressAndMove // a drag whose button is still held
};

// xdotool's arguments for an input at screen positions.
std::vector<std::string> xdotoolArguments (Input input, Point at, Point to)
{
    std::vector<std::string> arguments { "xdotool" };
    const auto moveTo = [&arguments] (Point p)
    {
        for (const auto& word : { std::string ("mousemove"), std::to_string (p.x), std::to_string (p.y) })
            arguments.push_back (word);
    };
    const auto add = [&arguments] (std::initializer_list<const char*> words)
    { arguments.insert (arguments.end(), words.begin(), words.end()); };

    moveTo (at);
    switch (input)
    {
        case Input::click:
            add ({ "click", "1" });
            break;
        case Input::doubleClick:
            add ({ "click", "--repeat", "2", "--delay", "80", "1" });
            break;
        case Input::wheelUp:
            add ({ "click", "4" });
            break;
        case Input::drag:
        case Input::pressAndMove:
        {
            // In small steps, as a hand moves: the first step still lies on what it grabs.
            constexpr int steps = 10;
            add ({ "mousedown", "1" });
            for (int step = 1; step <= steps; ++step)
                moveTo ({ at.x + (to.x - at.x) * step / steps, at.y + (to.y - at.y) * step / steps });
            if (input == Input::drag)
                add ({ "mouseup", "1" });
            break;
        }
    }
    return arguments;
}

bool runToCompletion (const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    // What xdotool prints (its version) is no part of the test's output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    return waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool pollUntil (const std::function<bool()>& done)
{
    for (const auto end = Clock::now() + deadline; ! done();)
    {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for (idlePeriod);
    }
    return true;
}

//==============================================================================
// HOME points at a fresh empty folder meanwhile (XDG_CONFIG_HOME cleared), so that the editor opens with
// no settings file of the user's, at its normal size.
class FreshHome
{
public:
    FreshHome()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
            if (const char* value = std::getenv (name))
                previous[name] = value;

        std::string pattern = (std::filesystem::temp_directory_path() / "zt-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
            folder = pattern;
        setenv ("HOME", folder.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~FreshHome()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
        {
            if (const auto value = previous.find (name); value != previous.end())
                setenv (name, value->second.c_str(), 1);
            else
                unsetenv (name);
        }
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    FreshHome (const FreshHome&) = delete;
    FreshHome& operator= (const FreshHome&) = delete;

    std::string folder;

private:
    std::map<std::string, std::string> previous;
};

//==============================================================================
// The X connection the host's window lives on. It stays open for the whole program and has made the
// window manager's atoms a bare X server lacks: without a window manager, the plug-in's windows would
// look them up in vain and die of a BadAtom error.
Display* hostDisplay()
{
    static Display* const display = []
    {
        auto* d = XOpenDisplay (nullptr);
        if (d == nullptr)
            return d;

        for (const auto* name : test::windowManagerAtomNames)
            XInternAtom (d, name, False);
        XSync (d, False);
        return d;
    }();
    return display;
}

// The host's top-level window, which the plug-in's window goes into: at windowOrigin, of the editor's size
// until the interface asks for another, filled with a colour the editor never paints.
class HostWindow
{
public:
    HostWindow()
        : display (hostDisplay())
    {
        const int screen = DefaultScreen (display);
        XColor colour {};
        colour.red = 0xffff;
        colour.green = 0;
        colour.blue = 0xffff;
        colour.flags = DoRed | DoGreen | DoBlue;
        XAllocColor (display, DefaultColormap (display, screen), &colour);
        background = colour.pixel;

        window = XCreateSimpleWindow (display, RootWindow (display, screen), windowOrigin.x, windowOrigin.y,
                                      editorWidth, editorHeight, 0, BlackPixel (display, screen), background);
        XStoreName (display, window, "LV2 touch host");
        XMapRaised (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    void resize (int width, int height)
    {
        XResizeWindow (display, window, static_cast<unsigned> (width), static_cast<unsigned> (height));
        XSync (display, False);
    }

    std::vector<Window> children() const
    {
        XSync (display, False);
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) != 0)
        {
            result.assign (list, list + count);
            XFree (list);
        }
        return result;
    }

    Point sizeOf (Window w) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, w, &attributes);
        return { attributes.width, attributes.height };
    }

    bool isViewable (Window w) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // The innermost window at a place on the editor, as the X server delivers the mouse there.
    Window windowAt (Point p) const
    {
        const auto screenPoint = windowOrigin + p;
        Window from = DefaultRootWindow (display), child = 0;
        for (;;)
        {
            int x = 0, y = 0;
            if (! XTranslateCoordinates (display, DefaultRootWindow (display), from, screenPoint.x,
                                         screenPoint.y, &x, &y, &child) ||
                child == 0)
                return from;
            from = child;
        }
    }

    bool isInside (Window inner, Window outer) const
    {
        for (Window w = inner; w != 0;)
        {
            if (w == outer)
                return true;
            Window root = 0, parent = 0, *list = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, w, &root, &parent, &list, &count) == 0)
                return false;
            if (list != nullptr)
                XFree (list);
            w = parent == root ? 0 : parent;
        }
        return false;
    }

    // Whether the editor covers the whole window with a drawing: no pixel of the host's colour left, and
    // more colours than an empty or half-drawn window has.
    bool showsADrawnEditor() const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                                 static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;

        std::unordered_set<unsigned long> colours;
        bool hostColourLeft = false;
        for (int y = 0; y < attributes.height && ! hostColourLeft; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                hostColourLeft = hostColourLeft || pixel == background;
                colours.insert (pixel);
            }
        XDestroyImage (image);
        return ! hostColourLeft && colours.size() >= 32;
    }

    Display* const display;
    Window window = 0;
    unsigned long background = 0;
};

using test::UridMap;

using PortInfo = test::Lv2Port;

// The lilv world with the built bundle loaded: the plug-in, its X11 user interface and its ports.
class Bundle
{
public:
    Bundle()
        : world (lilv_world_new())
    {
        plugin = test::loadLv2Plugin (world, ZT_LV2_BUNDLE, ZT_LV2_URI);
        if (plugin == nullptr)
            return;

        ports = test::readLv2Ports (world, plugin);

        auto* x11Type = lilv_new_uri (world, LV2_UI__X11UI);
        uis = lilv_plugin_get_uis (plugin);
        LILV_FOREACH (uis, i, uis)
        {
            const auto* candidate = lilv_uis_get (uis, i);
            if (std::string (lilv_node_as_uri (lilv_ui_get_uri (candidate))) ==
                    std::string (ZT_LV2_URI) + ":UI" &&
                lilv_ui_is_a (candidate, x11Type))
                ui = candidate;
        }
        lilv_node_free (x11Type);
        if (ui != nullptr)
        {
            uiBundle = pathOf (lilv_ui_get_bundle_uri (ui));
            uiBinary = pathOf (lilv_ui_get_binary_uri (ui));
        }
    }

    ~Bundle()
    {
        lilv_uis_free (uis);
        lilv_world_free (world);
    }

    Bundle (const Bundle&) = delete;
    Bundle& operator= (const Bundle&) = delete;

    uint32_t indexOf (const std::string& symbol) const
    {
        for (uint32_t i = 0; i < ports.size(); ++i)
            if (ports[i].symbol == symbol)
                return i;
        ADD_FAILURE() << "the plug-in has no port " << symbol;
        return 0;
    }

    bool isControlInput (uint32_t port) const
    {
        return port < ports.size() && ports[port].control && ports[port].input;
    }

    LilvWorld* const world;
    const LilvPlugin* plugin = nullptr;
    LilvUIs* uis = nullptr;
    const LilvUI* ui = nullptr;
    std::string uiBundle, uiBinary;
    std::vector<PortInfo> ports;

private:
    static std::string pathOf (const LilvNode* uri)
    {
        char* path = lilv_file_uri_parse (lilv_node_as_uri (uri), nullptr);
        std::string result = path != nullptr ? path : "";
        lilv_free (path);
        return result;
    }
};

//==============================================================================
// One running instance of the plug-in: every port connected to the host's buffers, audio blocks run on a
// thread of the host's. Each block starts from the host's control values, which the interface's writes and
// the host's own moves set.
class Instance
{
public:
    Instance (Bundle& bundleToUse, UridMap& uridMap)
        : bundle (bundleToUse)
        , urids (uridMap)
        , values (bundle.ports.size())
        , portBuffers (bundle.ports.size())
    {
        options = { { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                        urids.map (LV2_ATOM__Int), &maxBlock },
                      { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } } };
        features = { { { LV2_URID__map, &urids.mapFeature },
                       { LV2_URID__unmap, &urids.unmapFeature },
                       { LV2_OPTIONS__options, options.data() },
                       { LV2_BUF_SIZE__boundedBlockLength, nullptr } } };
        featureList = { &features[0], &features[1], &features[2], &features[3], nullptr };

        instance = lilv_plugin_instantiate (bundle.plugin, sampleRate, featureList.data());
        if (instance == nullptr)
            return;

        for (uint32_t port = 0; port < bundle.ports.size(); ++port)
        {
            const auto& info = bundle.ports[port];
            portBuffers[port].assign (info.audio ? blockSize : 1, 0.0f);
            values[port] = std::isnan (info.defaultValue) ? 0.0f : info.defaultValue;
            if (info.control && info.input)
                portBuffers[port][0] = values[port];
            lilv_instance_connect_port (instance, port, portBuffers[port].data());
        }
        lilv_instance_activate (instance);
        startAudio();
    }

    ~Instance()
    {
        stopAudio();
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    const LV2_Feature* const* getFeatures() const { return featureList.data(); }

    // The host's value of a control input port.
    float value (uint32_t port) const { return values[port].load(); }
    void setValue (uint32_t port, float v) { values[port] = v; }

    std::map<uint32_t, float> controlValues() const
    {
        std::map<uint32_t, float> result;
        for (uint32_t port = 0; port < bundle.ports.size(); ++port)
            if (bundle.isControlInput (port))
                result[port] = value (port);
        return result;
    }

    long blocksRun() const { return blocks.load(); }

    // As a host whose audio engine stops and starts again: no blocks meanwhile.
    void stopAudio()
    {
        running = false;
        if (audioThread.joinable())
            audioThread.join();
    }

    void startAudio()
    {
        running = true;
        audioThread = std::thread ([this] { runAudio(); });
    }

    LilvInstance* instance = nullptr;

private:
    void runAudio()
    {
        // A quiet sine in, so that the meters have something to show.
        constexpr double twoPi = 6.283185307179586;
        double phase = 0.0;
        while (running)
        {
            for (uint32_t port = 0; port < bundle.ports.size(); ++port)
            {
                const auto& info = bundle.ports[port];
                if (info.control && info.input)
                    portBuffers[port][0] = values[port].load();
                else if (info.audio && info.input)
                    for (int i = 0; i < blockSize; ++i)
                        portBuffers[port][static_cast<size_t> (i)] =
                            0.1f * static_cast<float> (std::sin (phase + twoPi * 440.0 * i / sampleRate));
            }
            phase = std::fmod (phase + twoPi * 440.0 * blockSize / sampleRate, twoPi);
            lilv_instance_run (instance, blockSize);
            ++blocks;
            std::this_thread::sleep_for (2ms);
        }
    }

    Bundle& bundle;
    UridMap& urids;
    int32_t maxBlock = blockSize;
    std::array<LV2_Options_Option, 2> options {};
    std::array<LV2_Feature, 4> features {};
    std::array<const LV2_Feature*, 5> featureList {};

    std::vector<std::atomic<float>> values;
    std::vector<std::vector<float>> portBuffers;
    std::atomic<bool> running { false };
    std::atomic<long> blocks { 0 };
    std::thread audioThread;
};

//==============================================================================
// What the host hears from the interface, in order.
struct Event
{
    enum class Kind
    {
        touchBegin,
        touchEnd,
        write
    };

    Kind kind;
    uint32_t port;
    float value = 0.0f;
    bool onUiThread = true;
    bool afterCleanup = false;
    bool plainFloat = true; // a write in the float protocol, one value
};

// The plug-in's user interface in the host's window, through suil as an X11 interface in an X11 container.
// The host calls its idle function on the test's thread, the host's UI thread.
class Ui
{
public:
    Ui (Bundle& bundleToUse, UridMap& uridMap, Instance& instanceToUse, HostWindow& windowToUse, float scale)
        : bundle (bundleToUse)
        , instance (instanceToUse)
        , window (windowToUse)
        , uiThread (std::this_thread::get_id())
        , scaleFactor (scale)
    {
        host = suil_host_new (&Ui::write, &Ui::portIndex, nullptr, nullptr);
        suil_host_set_touch_func (host, &Ui::touch);

        resize.handle = this;
        resize.ui_resize = [] (LV2UI_Feature_Handle handle, int width, int height)
        {
            auto& self = *static_cast<Ui*> (handle);
            self.sizes.push_back ({ width, height });
            self.window.resize (width, height);
            return 0;
        };
        options = { { { LV2_OPTIONS_INSTANCE, 0, uridMap.map (LV2_UI__scaleFactor), sizeof (float),
                        uridMap.map (LV2_ATOM__Float), &scaleFactor },
                      { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } } };
        features = { { { LV2_UI__parent, reinterpret_cast<void*> (window.window) },
                       { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance.instance) },
                       { LV2_URID__map, &uridMap.mapFeature },
                       { LV2_URID__unmap, &uridMap.unmapFeature },
                       { LV2_UI__resize, &resize },
                       { LV2_OPTIONS__options, options.data() } } };
        for (size_t i = 0; i < features.size(); ++i)
            featureList[i] = &features[i];
        featureList.back() = nullptr;

        suilInstance = suil_instance_new (
            host, this, LV2_UI__X11UI, ZT_LV2_URI, lilv_node_as_uri (lilv_ui_get_uri (bundle.ui)),
            LV2_UI__X11UI, bundle.uiBundle.c_str(), bundle.uiBinary.c_str(), featureList.data());
        if (suilInstance == nullptr)
            return;

        idleInterface = static_cast<const LV2UI_Idle_Interface*> (
            suil_instance_extension_data (suilInstance, LV2_UI__idleInterface));

        // As hosts do after making an interface: every control input's current value.
        for (uint32_t port = 0; port < bundle.ports.size(); ++port)
            if (bundle.isControlInput (port))
                portEvent (port, instance.value (port));
    }

    ~Ui()
    {
        close();
        suil_host_free (host);
    }

    // Cleans the interface up, as a host closing its window does; what it recorded stays readable.
    void close()
    {
        if (suilInstance != nullptr)
            suil_instance_free (suilInstance);
        suilInstance = nullptr;
        closed = true;
    }

    Ui (const Ui&) = delete;
    Ui& operator= (const Ui&) = delete;

    bool isValid() const { return suilInstance != nullptr && idleInterface != nullptr; }

    Window widget() const
    {
        return static_cast<Window> (reinterpret_cast<uintptr_t> (suil_instance_get_widget (suilInstance)));
    }

    // One idle call; false when the interface says it has closed.
    bool idle() { return idleInterface->idle (suil_instance_get_handle (suilInstance)) == 0; }

    void portEvent (uint32_t port, float value)
    {
        suil_instance_port_event (suilInstance, port, sizeof (float), 0, &value);
    }

    std::vector<Event> events (size_t first = 0) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return { recorded.begin() + static_cast<std::ptrdiff_t> (std::min (first, recorded.size())),
                 recorded.end() };
    }

    size_t numEvents() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return recorded.size();
    }

    std::vector<Point> sizes;

private:
    void record (Event event)
    {
        event.onUiThread = std::this_thread::get_id() == uiThread;
        event.afterCleanup = closed.load();
        const std::lock_guard<std::mutex> lock (mutex);
        recorded.push_back (event);
    }

    static void write (SuilController controller, uint32_t port, uint32_t size, uint32_t protocol,
                       const void* buffer)
    {
        auto& self = *static_cast<Ui*> (controller);
        Event event { Event::Kind::write, port };
        event.plainFloat = protocol == 0 && size == sizeof (float) && buffer != nullptr;
        if (event.plainFloat)
        {
            event.value = *static_cast<const float*> (buffer);
            if (self.bundle.isControlInput (port))
                self.instance.setValue (port, event.value);
        }
        self.record (event);
    }

    static uint32_t portIndex (SuilController controller, const char* symbol)
    {
        const auto& ports = static_cast<Ui*> (controller)->bundle.ports;
        for (uint32_t i = 0; i < ports.size(); ++i)
            if (ports[i].symbol == symbol)
                return i;
        return LV2UI_INVALID_PORT_INDEX;
    }

    static void touch (SuilController controller, uint32_t port, bool grabbed)
    {
        static_cast<Ui*> (controller)
            ->record ({ grabbed ? Event::Kind::touchBegin : Event::Kind::touchEnd, port });
    }

    Bundle& bundle;
    Instance& instance;
    HostWindow& window;
    const std::thread::id uiThread;

    SuilHost* host = nullptr;
    SuilInstance* suilInstance = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Resize resize {};
    float scaleFactor;
    std::array<LV2_Options_Option, 2> options {};
    std::array<LV2_Feature, 6> features {};
    std::array<const LV2_Feature*, 7> featureList {};

    mutable std::mutex mutex;
    std::vector<Event> recorded;
    std::atomic<bool> closed { false };
};

//==============================================================================
// The touches and writes of a stretch of events, and whatever in them breaks the host's rules: a write
// outside a touch of its port, a touch begun twice or ended unbegun or never, anything from another thread
// than the host's UI thread, or after the interface was cleaned up.
struct Gestures
{
    std::vector<std::string> faults;
    std::map<uint32_t, float> lastWritten;
    std::map<uint32_t, int> touchesWithWrites;
    int touches = 0;
    bool allEnded = true;
};

Gestures readGestures (const std::vector<Event>& events, const Bundle& bundle)
{
    Gestures result;
    std::map<uint32_t, bool> open, written;
    const auto symbol = [&bundle] (uint32_t port)
    { return port < bundle.ports.size() ? bundle.ports[port].symbol : "port " + std::to_string (port); };

    for (const auto& event : events)
    {
        const auto& name = symbol (event.port);
        if (! event.onUiThread)
            result.faults.push_back (name + ": a call from another thread than the host's UI thread");
        if (event.afterCleanup)
            result.faults.push_back (name + ": a call after the interface was cleaned up");

        switch (event.kind)
        {
            case Event::Kind::touchBegin:
                ++result.touches;
                if (open[event.port])
                    result.faults.push_back (name + ": touched again while touched");
                open[event.port] = true;
                written[event.port] = false;
                break;
            case Event::Kind::touchEnd:
                if (! open[event.port])
                    result.faults.push_back (name + ": let go without a touch");
                else if (written[event.port])
                    ++result.touchesWithWrites[event.port];
                open[event.port] = false;
                break;
            case Event::Kind::write:
                if (! event.plainFloat)
                    result.faults.push_back (name + ": a write that is not one float");
                if (! bundle.isControlInput (event.port))
                    result.faults.push_back (name + ": a write to a port that is no control input");
                result.lastWritten[event.port] = event.value;
                written[event.port] = true;
                break;
        }
    }

    for (const auto& [port, isOpen] : open)
        if (isOpen)
        {
            result.allEnded = false;
            result.faults.push_back (symbol (port) + ": touched and never let go");
        }
    return result;
}

// A write outside a touch is a fault for an edit only (a restored value is written untouched).
std::vector<std::string> writesOutsideTouches (const std::vector<Event>& events, const Bundle& bundle)
{
    std::vector<std::string> faults;
    std::map<uint32_t, bool> open;
    for (const auto& event : events)
    {
        if (event.kind == Event::Kind::write && ! open[event.port])
            faults.push_back (bundle.ports[event.port].symbol + " = " + std::to_string (event.value) +
                              ": written outside a touch of its port");
        else if (event.kind != Event::Kind::write)
            open[event.port] = event.kind == Event::Kind::touchBegin;
    }
    return faults;
}

std::string describe (const std::vector<Event>& events, const Bundle& bundle)
{
    std::ostringstream text;
    for (const auto& event : events)
    {
        const auto& name = event.port < bundle.ports.size() ? bundle.ports[event.port].symbol : "?";
        switch (event.kind)
        {
            case Event::Kind::touchBegin:
                text << "  touch " << name << " on\n";
                break;
            case Event::Kind::touchEnd:
                text << "  touch " << name << " off\n";
                break;
            case Event::Kind::write:
                text << "  write " << name << " = " << event.value << '\n';
                break;
        }
    }
    return text.str();
}

std::string lines (const std::vector<std::string>& list)
{
    std::string text;
    for (const auto& line : list)
        text += "  " + line + '\n';
    return text;
}

//==============================================================================
struct Expected
{
    const char* symbol;
    double real; // in the port's units: Hz, dB, Q, 1 or 0 for a switch
    double tolerance;
};

struct Edit
{
    const char* what;
    Input input;
    Point at, to;                   // `to` for a drag only
    std::vector<Expected> expected; // every port the edit may write; no other port may be written
};

// What a user does, in order, and every value it sets.
const std::vector<Edit>& edits()
{
    static const std::vector<Edit> list {
        { "a click on band 1's switch", Input::click, band1Switch, {}, { { "band1_active", 1.0, 0.0 } } },
        { "a drag up on band 1's gain knob",
          Input::drag,
          band1GainKnob,
          band1GainKnob - Point { 0, knobDragPixels },
          { { "band1_gain", draggedKnobGain, decibelTolerance } } },
        { "a double click on band 1's gain knob",
          Input::doubleClick,
          band1GainKnob,
          {},
          { { "band1_gain", 0.0, decibelTolerance } } },
        { "a drag of band 2's dot",
          Input::drag,
          band2Dot,
          band2Dragged,
          { { "master_active", 1.0, 0.0 },
            { "band2_gain", gainAt (band2Dragged.y), decibelTolerance },
            { "band2_freq", frequencyAt (band2Dragged.x), hertzTolerance },
            { "band2_active", 1.0, 0.0 } } },
        { "the wheel turned up over band 3's dot",
          Input::wheelUp,
          band3Dot,
          {},
          { { "band3_q", 1.0 + wheelNotch, qTolerance } } },
        { "a double click on band 2's dot",
          Input::doubleClick,
          band2Dragged,
          {},
          { { "band2_gain", 0.0, decibelTolerance },
            { "band2_freq", 1000.0, hertzTolerance },
            { "band2_active", 0.0, 0.0 },
            { "band2_q", 1.0, qTolerance } } },
        { "a click on the EQ's switch", Input::click, masterSwitch, {}, { { "master_active", 0.0, 0.0 } } },
    };
    return list;
}

// Two values of a port in real units that a single-precision round trip through the plug-in's normalised
// values cannot tell apart.
bool sameReal (double a, double b)
{
    return std::abs (a - b) <= 1.0e-5 + 1.0e-6 * std::max (std::abs (a), std::abs (b));
}

//==============================================================================
class Lv2TouchHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || *std::getenv ("DISPLAY") == '\0')
            GTEST_SKIP() << "needs an X display to show the interface in (run under xvfb-run)";
        ASSERT_NE (hostDisplay(), nullptr) << "cannot open the X display";
        ASSERT_TRUE (runToCompletion ({ "xdotool", "version" })) << "needs xdotool to move the mouse";

        home = std::make_unique<FreshHome>();
        ASSERT_FALSE (home->folder.empty());
        bundle = std::make_unique<Bundle>();
        ASSERT_NE (bundle->plugin, nullptr) << "no plug-in " << ZT_LV2_URI << " in " << ZT_LV2_BUNDLE;
        ASSERT_NE (bundle->ui, nullptr) << "the plug-in has no X11 user interface " << ZT_LV2_URI << ":UI";
        window = std::make_unique<HostWindow>();
        ASSERT_TRUE (startPlugin());
    }

    void TearDown() override
    {
        // The interface goes before the plug-in it has access to, as hosts do it.
        ui.reset();
        instance.reset();
        window.reset();
        bundle.reset();
        home.reset();
    }

    bool startPlugin()
    {
        instance = std::make_unique<Instance> (*bundle, urids);
        return instance->instance != nullptr;
    }

    // Makes the interface and idles it until the plug-in's window lies viewable inside the host's, under
    // the editor's controls.
    ::testing::AssertionResult openUi (float scale = 1.0f)
    {
        ui = std::make_unique<Ui> (*bundle, urids, *instance, *window, scale);
        if (! ui->isValid())
            return ::testing::AssertionFailure() << "suil made no interface with an idle function";
        const bool shown = pumpUntil (
            [&]
            {
                return window->isViewable (ui->widget()) &&
                       window->isInside (window->windowAt (band1Switch), ui->widget()) &&
                       window->isInside (window->windowAt ({ editorWidth - 1, editorHeight - 1 }),
                                         ui->widget());
            });
        if (! shown)
            return ::testing::AssertionFailure() << "the plug-in's window never came up inside the host's";
        return ::testing::AssertionSuccess();
    }

    // Calls the interface's idle function every idlePeriod until `done` holds; false at the deadline.
    bool pumpUntil (const std::function<bool()>& done)
    {
        for (const auto end = Clock::now() + deadline;;)
        {
            EXPECT_TRUE (ui->idle()) << "the interface said it closed";
            if (done())
                return true;
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for (idlePeriod);
        }
    }

    // For "nothing (else) happens meanwhile" only.
    void pumpFor (std::chrono::milliseconds duration)
    {
        for (const auto end = Clock::now() + duration; Clock::now() < end;)
        {
            EXPECT_TRUE (ui->idle());
            std::this_thread::sleep_for (idlePeriod);
        }
    }

    uint32_t port (const char* symbol) const { return bundle->indexOf (symbol); }

    // The host moves its own ports (automation, its generic controls): it tells the interface, as hosts
    // do, and waits until the plug-in has run blocks with the new values.
    void setPortsFromHost (const std::map<std::string, float>& values)
    {
        for (const auto& [symbol, value] : values)
        {
            instance->setValue (port (symbol.c_str()), value);
            if (ui != nullptr)
                ui->portEvent (port (symbol.c_str()), value);
        }
        const auto blocks = instance->blocksRun();
        EXPECT_TRUE (waitOnUiThread ([&] { return instance->blocksRun() >= blocks + 2; }));
    }

    // Waits, idling the interface meanwhile if there is one.
    bool waitOnUiThread (const std::function<bool()>& done)
    {
        return ui != nullptr ? pumpUntil (done) : pollUntil (done);
    }

    // The plug-in's own state (no port values), saved on the host's UI thread while audio runs.
    using State = std::unique_ptr<LilvState, void (*) (LilvState*)>;
    State saveState()
    {
        return { lilv_state_new_from_instance (bundle->plugin, instance->instance, &urids.mapFeature, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                               instance->getFeatures()),
                 lilv_state_free };
    }

    // Restores a state on a thread of the host's own, as some hosts do, while audio runs and the UI
    // thread idles the interface; returns once the restore has returned.
    bool restoreOnAnotherThread (const State& state)
    {
        std::atomic<bool> restored { false };
        std::thread restorer (
            [&]
            {
                lilv_state_restore (state.get(), instance->instance, nullptr, nullptr, 0,
                                    instance->getFeatures());
                restored = true;
            });
        const bool returned = waitOnUiThread ([&] { return restored.load(); });
        restorer.join();
        return returned;
    }

    // The control inputs whose values differ between two sets of the host's values.
    static std::set<uint32_t> differing (const std::map<uint32_t, float>& a,
                                         const std::map<uint32_t, float>& b)
    {
        std::set<uint32_t> ports;
        for (const auto& [p, value] : a)
            if (! sameReal (value, b.at (p)))
                ports.insert (p);
        return ports;
    }

    // The ports a stretch of events wrote.
    static std::set<uint32_t> writtenPorts (const std::vector<Event>& events)
    {
        std::set<uint32_t> ports;
        for (const auto& event : events)
            if (event.kind == Event::Kind::write)
                ports.insert (event.port);
        return ports;
    }

    std::string mismatches (const std::map<uint32_t, float>& expected) const
    {
        std::string text;
        for (const auto& [p, value] : expected)
            if (! sameReal (instance->value (p), value))
                text += "  " + bundle->ports[p].symbol + ": the host holds " +
                        std::to_string (instance->value (p)) + ", the state " + std::to_string (value) + '\n';
        return text;
    }

    // Does an edit with the mouse and waits until the host holds every value it sets and every touch has
    // ended; returns the events the edit caused.
    std::vector<Event> doEdit (const Edit& edit, bool& heard)
    {
        const auto before = instance->controlValues();
        const auto first = ui->numEvents();
        EXPECT_TRUE (
            runToCompletion (xdotoolArguments (edit.input, windowOrigin + edit.at, windowOrigin + edit.to)));

        heard = pumpUntil (
            [&]
            {
                const auto gestures = readGestures (ui->events (first), *bundle);
                return gestures.allEnded &&
                       std::all_of (edit.expected.begin(), edit.expected.end(),
                                    [&] (const Expected& e)
                                    {
                                        const auto p = port (e.symbol);
                                        const bool changes = std::abs (before.at (p) - e.real) > e.tolerance;
                                        return std::abs (instance->value (p) - e.real) <= e.tolerance &&
                                               (! changes || gestures.lastWritten.count (p) > 0);
                                    });
            });
        // Anything that comes late belongs to this edit too.
        pumpFor (200ms);
        return ui->events (first);
    }

    std::unique_ptr<FreshHome> home;
    UridMap urids;
    std::unique_ptr<Bundle> bundle;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<Ui> ui;
};

TEST_F (Lv2TouchHost, EveryEditIsWrittenInsideATouchOfItsOwnPort)
{
    ASSERT_TRUE (openUi());
    EXPECT_TRUE (pumpUntil ([&] { return window->showsADrawnEditor(); }))
        << "the editor never covered the host's window with a drawing";
    ASSERT_FALSE (ui->sizes.empty()) << "the interface never asked for its size";
    EXPECT_EQ (ui->sizes.back().x, editorWidth);
    EXPECT_EQ (ui->sizes.back().y, editorHeight);

    // The host holds the plug-in's values from the start: opening writes nothing.
    pumpFor (300ms);
    EXPECT_EQ (describe (ui->events(), *bundle), "") << "written on opening";

    for (const auto& edit : edits())
    {
        SCOPED_TRACE (edit.what);
        const auto before = instance->controlValues();
        bool heard = false;
        const auto events = doEdit (edit, heard);
        const auto gestures = readGestures (events, *bundle);
        const auto recorded = "recorded:\n" + describe (events, *bundle);

        EXPECT_EQ (lines (gestures.faults), "") << recorded;
        EXPECT_EQ (lines (writesOutsideTouches (events, *bundle)), "") << recorded;
        for (const auto& expected : edit.expected)
        {
            const auto p = port (expected.symbol);
            EXPECT_NEAR (instance->value (p), expected.real, expected.tolerance) << expected.symbol << '\n'
                                                                                 << recorded;
            if (std::abs (before.at (p) - expected.real) > expected.tolerance)
            {
                const auto touches = gestures.touchesWithWrites.find (p);
                EXPECT_EQ (touches != gestures.touchesWithWrites.end() ? touches->second : 0, 1)
                    << expected.symbol << ": one edit, one touch with its values\n"
                    << recorded;
            }
        }
        for (const auto& [written, value] : gestures.lastWritten)
            EXPECT_TRUE (std::any_of (edit.expected.begin(), edit.expected.end(),
                                      [&, p = written] (const Expected& e) { return port (e.symbol) == p; }))
                << bundle->ports[written].symbol << " written (" << value
                << "), which the edit does not set\n"
                << recorded;
        ASSERT_TRUE (heard) << "the host never held the edit's values\n" << recorded;
    }
}

TEST_F (Lv2TouchHost, ARestoredStateIsWrittenToThePortsThatDifferOutsideAnyTouch)
{
    ASSERT_TRUE (openUi());

    // The state to save holds values other than the factory's, set at the host's ports. What the host
    // moves itself is never written back.
    setPortsFromHost ({ { "band3_gain", -4.5f },
                        { "band4_freq", 6000.0f },
                        { "preamp_type", 3.0f },
                        { "band1_type", 0.0f },
                        { "hipass_freq", 15000.0f } });
    pumpFor (300ms);
    EXPECT_EQ (describe (ui->events(), *bundle), "") << "the host's own values were written back";

    const auto saved = instance->controlValues();
    const auto state = saveState();
    ASSERT_NE (state, nullptr);

    // Then the user edits in the editor and the host moves some ports (one back to its factory value).
    for (const auto* what : { "a click on band 1's switch", "a drag of band 2's dot" })
    {
        const auto& edit = *std::find_if (edits().begin(), edits().end(),
                                          [what] (const Edit& e) { return std::string (e.what) == what; });
        bool heard = false;
        doEdit (edit, heard);
        ASSERT_TRUE (heard) << edit.what;
    }
    setPortsFromHost ({ { "band3_gain", 6.0f }, { "preamp_type", 0.0f }, { "band2_q", 3.5f } });

    const auto toRestore = differing (instance->controlValues(), saved);
    ASSERT_GE (toRestore.size(), 8u);

    const auto first = ui->numEvents();
    ASSERT_TRUE (restoreOnAnotherThread (state));

    int idleCalls = 0;
    const bool reached = pumpUntil (
        [&]
        {
            ++idleCalls;
            return mismatches (saved).empty();
        });
    pumpFor (300ms);

    const auto events = ui->events (first);
    const auto gestures = readGestures (events, *bundle);
    const auto recorded = "recorded:\n" + describe (events, *bundle);
    EXPECT_TRUE (reached) << "the host's ports never held the restored values\n"
                          << mismatches (saved) << recorded;
    EXPECT_LE (idleCalls, 3) << "the restored values took " << idleCalls << " idle calls after the restore\n"
                             << recorded;
    EXPECT_EQ (lines (gestures.faults), "") << recorded;
    EXPECT_EQ (gestures.touches, 0) << "a restored value written inside a touch\n" << recorded;

    EXPECT_EQ (writtenPorts (events), toRestore) << "not exactly the ports that differ were written\n"
                                                 << recorded;
}

// A state restored while no interface is open (a session loaded before its window is shown) is written
// when the interface opens: the host's ports still hold what they held before the restore.
TEST_F (Lv2TouchHost, AStateRestoredWhileTheUiWasClosedIsWrittenWhenItOpens)
{
    setPortsFromHost ({ { "band2_gain", 5.0f },
                        { "band3_freq", 2500.0f },
                        { "band1_active", 1.0f },
                        { "preamp_type", 5.0f } });
    const auto saved = instance->controlValues();
    const auto state = saveState();
    ASSERT_NE (state, nullptr);
    setPortsFromHost ({ { "band2_gain", -3.0f },
                        { "band3_freq", 700.0f },
                        { "band1_active", 0.0f },
                        { "preamp_type", 1.0f },
                        { "lopass_freq", 9000.0f } });
    const auto toRestore = differing (instance->controlValues(), saved);
    ASSERT_EQ (toRestore.size(), 5u);
    ASSERT_TRUE (restoreOnAnotherThread (state));

    ASSERT_TRUE (openUi());
    const bool reached = pumpUntil ([&] { return mismatches (saved).empty(); });
    pumpFor (300ms);

    const auto events = ui->events();
    const auto gestures = readGestures (events, *bundle);
    const auto recorded = "recorded:\n" + describe (events, *bundle);
    EXPECT_TRUE (reached) << "the host's ports never held the restored values\n"
                          << mismatches (saved) << recorded;
    EXPECT_EQ (lines (gestures.faults), "") << recorded;
    EXPECT_EQ (gestures.touches, 0) << "a restored value written inside a touch\n" << recorded;
    EXPECT_EQ (writtenPorts (events), toRestore) << "not exactly the ports that differ were written\n"
                                                 << recorded;
}

// A host with a display scale gives it as an option: the interface asks for the editor's size at that
// scale, fills it, and takes the mouse at that scale.
TEST_F (Lv2TouchHost, AtTheHostsScaleTheUiTakesTheScaledSizeAndTheMouseThere)
{
    constexpr float scale = 1.25f;
    ASSERT_TRUE (openUi (scale));
    ASSERT_FALSE (ui->sizes.empty()) << "the interface never asked for its size";
    EXPECT_EQ (ui->sizes.back().x, 1000);
    EXPECT_EQ (ui->sizes.back().y, 725);
    EXPECT_EQ (window->sizeOf (ui->widget()).x, 1000);
    EXPECT_EQ (window->sizeOf (ui->widget()).y, 725);
    EXPECT_TRUE (pumpUntil ([&] { return window->showsADrawnEditor(); }))
        << "the editor never covered the host's window with a drawing";

    const Edit click { "a click on band 1's switch",
                       Input::click,
                       { static_cast<int> (band1Switch.x * scale), static_cast<int> (band1Switch.y * scale) },
                       {},
                       { { "band1_active", 1.0, 0.0 } } };
    bool heard = false;
    const auto events = doEdit (click, heard);
    EXPECT_TRUE (heard) << "recorded:\n" << describe (events, *bundle);
    EXPECT_EQ (lines (readGestures (events, *bundle).faults), "") << describe (events, *bundle);
    EXPECT_EQ (lines (writesOutsideTouches (events, *bundle)), "") << describe (events, *bundle);
}

// The interface cannot tell a value the host has moved but the plug-in not yet run with from a value the
// plug-in holds and the host does not know (a state restored while no interface was open): what the host
// moved while its audio was stopped must survive the interface's opening.
TEST_F (Lv2TouchHost, APortTheHostMovedWhileNoAudioRanIsNotUndoneByOpeningTheUi)
{
    instance->stopAudio();
    const auto gain = port ("band2_gain"), frequency = port ("band4_freq");
    instance->setValue (gain, 7.5f);
    instance->setValue (frequency, 3000.0f);

    ASSERT_TRUE (openUi());
    pumpFor (300ms);
    instance->startAudio();
    const auto blocks = instance->blocksRun();
    ASSERT_TRUE (pumpUntil ([&] { return instance->blocksRun() >= blocks + 2; }));
    pumpFor (300ms);

    EXPECT_EQ (describe (ui->events(), *bundle), "") << "written on opening";
    EXPECT_EQ (instance->value (gain), 7.5f);
    EXPECT_EQ (instance->value (frequency), 3000.0f);
}

TEST_F (Lv2TouchHost, ClosingTheUiInTheMiddleOfADragLetsGoOfItsTouch)
{
    ASSERT_TRUE (openUi());
    const auto gain = port ("band1_gain");
    ASSERT_TRUE (runToCompletion (xdotoolArguments (Input::pressAndMove, windowOrigin + band1GainKnob,
                                                    windowOrigin + band1GainKnob - Point { 0, 20 })));
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto events = ui->events();
            return std::any_of (events.begin(), events.end(),
                                [&] (const Event& e)
                                { return e.kind == Event::Kind::write && e.port == gain; });
        }))
        << "the drag wrote nothing\n"
        << describe (ui->events(), *bundle);

    ui->close();
    runToCompletion ({ "xdotool", "mouseup", "1" });
    const auto events = ui->events();

    const auto gestures = readGestures (events, *bundle);
    EXPECT_EQ (lines (gestures.faults), "") << "recorded:\n" << describe (events, *bundle);
    EXPECT_EQ (lines (writesOutsideTouches (events, *bundle)), "") << describe (events, *bundle);
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.back().kind, Event::Kind::touchEnd) << describe (events, *bundle);
    EXPECT_EQ (events.back().port, gain);
}

TEST_F (Lv2TouchHost, TheUiOpensAndClosesAgainAndAgainWhileAudioRunsAndGoesBeforeThePlugin)
{
    constexpr int lifetimes = 4, openingsPerLifetime = 5;
    const auto band1Active = port ("band1_active");

    for (int lifetime = 0; lifetime < lifetimes; ++lifetime)
    {
        if (lifetime > 0)
        {
            ASSERT_TRUE (startPlugin());
        }

        for (int opening = 0; opening < openingsPerLifetime; ++opening)
        {
            SCOPED_TRACE ("plug-in " + std::to_string (lifetime) + ", opening " + std::to_string (opening));
            ASSERT_TRUE (openUi());

            // The new interface works from the host's current values: a click turns the band's switch over.
            const float before = instance->value (band1Active);
            ASSERT_TRUE (runToCompletion (xdotoolArguments (Input::click, windowOrigin + band1Switch, {})));
            const bool flipped = pumpUntil (
                [&] {
                    return instance->value (band1Active) == 1.0f - before &&
                           readGestures (ui->events(), *bundle).allEnded;
                });
            EXPECT_TRUE (flipped) << "recorded:\n" << describe (ui->events(), *bundle);

            const auto widget = ui->widget();
            ui.reset();
            EXPECT_TRUE (pollUntil ([&] { return window->children().empty(); }))
                << "the plug-in's window " << widget << " stayed in the host's";
        }
        instance.reset();
    }
}
} // namespace
