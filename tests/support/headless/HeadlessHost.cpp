// Loads a VST3 bundle as a host with no window system does (an offline render, a batch export), plays a stretch of
// noise through it, and says how often the process tried to reach a display meanwhile. Every such try is refused
// here, whatever display is running, so a try is counted but never touches another program's X server.
//
//   bt6-headless-host BUNDLE [BLOCKS]
//
// It prints "display connections tried: N" and "blocks processed: N", and exits with status 0 when every block
// came back finite and no display was tried.

#define INIT_CLASS_IID
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

using namespace Steinberg;

namespace {

std::atomic<int> displayConnections{0};

bool isDisplaySocket(const sockaddr* address, socklen_t length)
{
    if (address == nullptr || address->sa_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path))
        return false;
    const auto* local = reinterpret_cast<const sockaddr_un*>(address);
    const auto pathBytes = static_cast<std::size_t>(length) - offsetof(sockaddr_un, sun_path);
    // Abstract names begin with a zero byte, so the name is searched as bytes.
    return std::string(local->sun_path, pathBytes).find(".X11-unix/") != std::string::npos;
}

} // namespace

// Every library loaded into this program resolves `connect` here first; the X client libraries among them.
extern "C" __attribute__((visibility("default"))) int connect(int socket, const sockaddr* address, socklen_t length)
{
    if (isDisplaySocket(address, length)) {
        displayConnections.fetch_add(1);
        errno = ECONNREFUSED;
        return -1;
    }
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    return next(socket, address, length);
}

namespace {

constexpr int sampleRate = 48000, blockSamples = 512;

template <class Interface>
Interface* queried(FUnknown* object)
{
    void* found = nullptr;
    return object != nullptr && object->queryInterface(Interface::iid, &found) == kResultOk
               ? static_cast<Interface*>(found)
               : nullptr;
}

/// The channels of each bus in one direction, with their storage.
struct Buses {
    std::vector<std::vector<std::vector<float>>> samples;
    std::vector<std::vector<float*>> pointers;
    std::vector<Vst::AudioBusBuffers> buffers;

    Buses(Vst::IComponent& component, Vst::BusDirection direction)
    {
        const auto count = component.getBusCount(Vst::kAudio, direction);
        samples.resize(static_cast<std::size_t>(count));
        pointers.resize(static_cast<std::size_t>(count));
        buffers.resize(static_cast<std::size_t>(count));
        for (int32 bus = 0; bus < count; ++bus) {
            Vst::BusInfo info{};
            component.getBusInfo(Vst::kAudio, direction, bus, info);
            component.activateBus(Vst::kAudio, direction, bus, (info.flags & Vst::BusInfo::kDefaultActive) != 0);
            auto& channels = samples[static_cast<std::size_t>(bus)];
            channels.assign(static_cast<std::size_t>(info.channelCount), std::vector<float>(blockSamples));
            for (auto& channel : channels)
                pointers[static_cast<std::size_t>(bus)].push_back(channel.data());
            auto& buffer = buffers[static_cast<std::size_t>(bus)];
            buffer.numChannels = info.channelCount;
            buffer.channelBuffers32 = pointers[static_cast<std::size_t>(bus)].data();
        }
    }
};

/// The shared library inside a bundle, in the layout that hosts look for.
std::string libraryOf(const std::filesystem::path& bundle)
{
    return (bundle / "Contents" / "x86_64-linux" / bundle.stem().concat(".so")).string();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BUNDLE [BLOCKS]\n", argv[0]);
        return 2;
    }
    const int blocks = argc > 2 ? std::atoi(argv[2]) : 200;

    void* library = dlopen(libraryOf(argv[1]).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load the bundle: %s\n", dlerror());
        return 2;
    }
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    using GetFactory = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "ModuleEntry"));
    const auto leave = reinterpret_cast<Exit>(dlsym(library, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory>(dlsym(library, "GetPluginFactory"));
    if (entry == nullptr || leave == nullptr || getFactory == nullptr || !entry(library)) {
        std::fprintf(stderr, "the bundle has no VST3 entry points\n");
        return 2;
    }

    IPluginFactory* factory = getFactory();
    Vst::IComponent* component = nullptr;
    for (int32 index = 0; factory != nullptr && index < factory->countClasses() && component == nullptr; ++index) {
        PClassInfo info{};
        if (factory->getClassInfo(index, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
            factory->createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&component));
    }
    if (component == nullptr || component->initialize(nullptr) != kResultOk) {
        std::fprintf(stderr, "the bundle made no audio component\n");
        return 2;
    }
    auto* processor = queried<Vst::IAudioProcessor>(component);
    if (processor == nullptr) {
        std::fprintf(stderr, "the component does not process audio\n");
        return 2;
    }

    Buses inputs(*component, Vst::kInput), outputs(*component, Vst::kOutput);
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, blockSamples, static_cast<Vst::SampleRate>(sampleRate)};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);

    std::minstd_rand noise(6);
    std::uniform_real_distribution<float> level(-0.5f, 0.5f);
    int processed = 0;
    bool finite = true;
    for (int block = 0; block < blocks; ++block) {
        for (auto& bus : inputs.samples)
            for (auto& channel : bus)
                for (auto& sample : channel)
                    sample = level(noise);
        Vst::ProcessData data{};
        data.processMode = Vst::kOffline;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSamples;
        data.numInputs = static_cast<int32>(inputs.buffers.size());
        data.numOutputs = static_cast<int32>(outputs.buffers.size());
        data.inputs = inputs.buffers.data();
        data.outputs = outputs.buffers.data();
        if (processor->process(data) != kResultOk)
            break;
        ++processed;
        for (const auto& bus : outputs.samples)
            for (const auto& channel : bus)
                for (const float sample : channel)
                    finite = finite && std::isfinite(sample);
    }

    processor->setProcessing(false);
    component->setActive(false);
    processor->release();
    component->terminate();
    component->release();
    factory->release();
    leave();

    std::printf("display connections tried: %d\nblocks processed: %d\n", displayConnections.load(), processed);
    return processed == blocks && finite && displayConnections.load() == 0 ? 0 : 1;
}
