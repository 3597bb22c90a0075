/*
 * Loads the built VST3 module the way a host does, and makes an instance of its first audio-effect
 * class through the factory. It then activates that instance for 48 kHz stereo blocks of 256
 * samples. For each input, an InputStream over the bytes goes to setState, an OutputStream then
 * takes getState, and one block of sines must come out finite. The component is made on the first
 * input, after libFuzzer's handlers are in place; the streams are made anew on the stack for each
 * input.
 */
#include "FuzzerSupport.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Any bytes as the component state a host restores through the built VST3 plug-in (IComponent::setState),
// as the host's project holds them: the framework's VST3 client and the plug-in must neither crash, hang
// nor leak, and the plug-in must produce finite audio afterwards. The plug-in's module is loaded as a host
// loads it; built in this tree, it is instrumented like the fuzzer.
namespace
{
using namespace Steinberg;

constexpr int blockSize = 256;
constexpr int numChannels = 2;

// sizeof (TUID) is the size of the array type, so all identifier bytes are compared even though
// the parameters decay to pointers.
bool sameIid (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// The bytes of one input as a host's stream of known size; every read is bounded by them.
class InputStream final : public IBStream, public ISizeableStream
{
public:
    InputStream (const std::uint8_t* start, std::size_t count)
        : data (start)
        , size (static_cast<int64> (count))
    {
    }

    virtual ~InputStream() = default;

    // FUnknown and IBStream both map to the IBStream base, which makes the conversion unambiguous.
    // Each successful query adds a reference, as the interface rules require.
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (sameIid (iid, IBStream_iid) || sameIid (iid, FUnknown_iid))
            *object = static_cast<IBStream*> (this);
        else if (sameIid (iid, ISizeableStream_iid))
            *object = static_cast<ISizeableStream*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }

    // Lives on the fuzzer's stack: the count is kept only for the plug-in's balance.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // The count is clamped to what is left. With size 10 and position 8, a 5-byte read copies
        // 2 bytes; a negative request or a read at the end copies 0 and still returns kResultOk,
        // so numBytesRead is how the plug-in sees the end.
        const auto count = std::clamp<int64> (numBytes, 0, size - position);
        std::memcpy (buffer, data + position, static_cast<std::size_t> (count));
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);
        return kResultOk;
    }

    tresult PLUGIN_API write (void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Set counts from 0, Cur from position, and any other mode from the end. With size 10 and
        // position 4, seek (-6, Cur) gives -2 and is rejected; seek (0, End) gives 10 and is
        // accepted, because position may equal size.
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : size;
        if (pos + base < 0 || pos + base > size)
            return kInvalidArgument;
        position = pos + base;
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& result) override
    {
        result = size;
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }

private:
    const std::uint8_t* data;
    int64 size;
    int64 position = 0;
    // Starts at 1 for the owning stack frame; reaching zero deletes nothing.
    uint32 references = 1;
};

// A stream the component writes its state into.
class OutputStream final : public IBStream
{
public:
    virtual ~OutputStream() = default;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        *object = sameIid (iid, IBStream_iid) || sameIid (iid, FUnknown_iid) ? this : nullptr;
        return *object != nullptr ? kResultOk : kNoInterface;
    }

    // Fixed counts, because the stream lives on the fuzzer's stack and is never deleted through
    // release.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* bytes = static_cast<const std::uint8_t*> (buffer);
        // A negative count appends nothing but is still reported back as written.
        written.insert (written.end(), bytes, bytes + std::max (numBytes, 0));
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64, int32, int64*) override { return kNotImplemented; }
    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = static_cast<int64> (written.size());
        return kResultOk;
    }

    std::vector<std::uint8_t> written;
};

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "VST3 fuzzer: %s\n", what);
    std::abort();
}

// The built plug-in's audio component, initialised, set up for stereo blocks and active; made once.
struct Component
{
    Component()
    {
        // RTLD_NOW resolves every symbol at load, so a missing one fails here instead of during a
        // run; RTLD_LOCAL keeps the module's symbols out of later lookups.
        auto* module = dlopen (ZT_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            fail (dlerror());
        using Entry = bool (*) (void*);
        if (auto* entry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
            entry == nullptr || ! entry (module))
            fail ("ModuleEntry failed");
        using GetFactory = IPluginFactory* (*) ();
        auto* getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        auto* factory = getFactory != nullptr ? getFactory() : nullptr;
        if (factory == nullptr)
            fail ("no factory");

        // Takes the first class in the audio-effect category. createInstance's result is not
        // checked: if it fails, component stays null and the check below fails.
        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            if (factory->getClassInfo (i, &info) == kResultOk &&
                std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent_iid,
                                         reinterpret_cast<void**> (&component));
        }
        // Initialised with no host context; the audio processor is the same object, reached
        // through queryInterface.
        if (component == nullptr || component->initialize (nullptr) != kResultOk ||
            component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)) !=
                kResultOk)
            fail ("no audio component");

        // Setup has to come before setActive, and setProcessing comes after activation.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
            fail ("cannot set up processing");
        processor->setProcessing (true);
    }

    // A block of two sines through the plug-in; false when anything in its output is not finite.
    bool processesFinitely()
    {
        // Value-initialised, so the output starts at zero before the plug-in writes to it.
        std::array<std::array<float, blockSize>, numChannels> in {}, out {};
        for (int i = 0; i < blockSize; ++i)
        {
            in[0][static_cast<std::size_t> (i)] = 0.5f * std::sin (0.1f * static_cast<float> (i));
            in[1][static_cast<std::size_t> (i)] = 0.5f * std::cos (0.1f * static_cast<float> (i));
        }
        std::array<float*, numChannels> inPointers { in[0].data(), in[1].data() };
        std::array<float*, numChannels> outPointers { out[0].data(), out[1].data() };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = numChannels;
        inBus.channelBuffers32 = inPointers.data();
        outBus.channelBuffers32 = outPointers.data();

        // Fields not set here keep their constructed values, so the block carries only the two
        // buses.
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        // A process call that does not return kResultOk counts as a failure, just like non-finite
        // output.
        if (processor->process (data) != kResultOk)
            return false;
        for (const auto& channel : out)
            for (const float sample : channel)
                if (! std::isfinite (sample))
                    return false;
        return true;
    }

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made before failOnMarker so that the plug-in's crash-log handlers already wrap libFuzzer's
    // handlers when a marker fires.
    auto& plugin = fuzz::madeOnFirstInput<Component>();
    fuzz::failOnMarker (data, size);

    InputStream input (data, size);
    // The result is ignored: rejecting bad state is allowed. Only a crash, a hang, a leak or the
    // checks below count as findings.
    plugin.component->setState (&input);
    OutputStream saved;
    // After any restore, saving has to succeed and write at least one byte.
    if (plugin.component->getState (&saved) != kResultOk || saved.written.empty())
        fail ("getState failed after a restore");
    if (! plugin.processesFinitely())
        fail ("output not finite after a restore");
    return 0;
}
