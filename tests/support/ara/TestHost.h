#pragma once

#include "ara/controller/AraDocumentController6.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bt6::test {

/// A transport that records what the plug-in asks of it.
class TestPlayback : public ara::HostPlayback {
public:
    void requestStartPlayback() override { requests.push_back("start"); }
    void requestStopPlayback() override { requests.push_back("stop"); }
    void requestSetPlaybackPosition(double seconds) override
    {
        requests.push_back("position " + juce::String(seconds, 4).toStdString());
    }
    void requestSetCycleRange(double start, double duration) override
    {
        requests.push_back("cycle " + juce::String(start, 4).toStdString() + " " +
                           juce::String(duration, 4).toStdString());
    }
    void requestEnableCycle(bool enable) override { requests.push_back(enable ? "cycle on" : "cycle off"); }

    std::vector<std::string> requests;
};

/// A host of documents for the tests: it holds its audio in memory and reads it to the plug-in from any thread,
/// optionally slowly, and records what the plug-in tells it.
class TestHost : public ara::Host {
public:
    ara::HostPlayback* playbackController() noexcept override { return steerable ? &playback : nullptr; }
    /// Whether it lets the plug-in steer its transport.
    bool steerable = false;
    TestPlayback playback;

    /// Any thread. Returns the host's name for the audio.
    ara::HostRef addAudio(juce::AudioBuffer<float> audio);
    /// Gives the source other audio, as an edit of its signal in the host would.
    void replaceAudio(ara::HostRef source, juce::AudioBuffer<float> audio);

    bool readSamples(ara::HostRef source, std::int64_t startSample, int count, float* const* channels,
                     int channelCount) noexcept override;
    bool offersContentAccess() const noexcept override { return contentAccess; }
    void audioModificationContentChanged(ara::HostRef modification, std::uint32_t flags) override;
    void playbackRegionContentChanged(ara::HostRef region, std::uint32_t flags) override;

    bool contentAccess = true;
    /// How long each read takes.
    std::atomic<int> readDelayMs{0};
    std::atomic<int> reads{0};

    struct Notice {
        ara::HostRef object;
        std::uint32_t flags;
    };
    std::vector<Notice> modificationNotices;
    std::vector<Notice> regionNotices;

private:
    std::mutex mutex;
    std::map<ara::HostRef, std::shared_ptr<const juce::AudioBuffer<float>>> audio;
    ara::HostRef nextRef = 1;
};

/// A play head that says what a test tells it.
class TestPlayHead final : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};

/// One track of a document: its sequence, and the source, modification and region that play on it.
struct TestTrack {
    ara::RegionSequence* sequence = nullptr;
    ara::AudioSource* source = nullptr;
    ara::AudioModification* modification = nullptr;
    ara::PlaybackRegion* region = nullptr;
};

struct TrackSpec {
    std::string name;
    std::int32_t order = 0;
    std::string sourceId;
    std::string modificationId;
    double sampleRate = 44100;
    double startSeconds = 0;
};

/// Adds a track whose region plays the whole of `audio` from `startSeconds`, inside an edit of its own, with sample
/// access enabled.
TestTrack addTrack(ara::DocumentControllerBase& controller, TestHost& host, const TrackSpec& spec,
                   juce::AudioBuffer<float> audio);

/// A playback renderer of its own for `region`, added inside an edit of its own: what a host that binds per event
/// gives the instance on that event.
ara::PlaybackRenderer& playbackRendererFor(ara::DocumentControllerBase& controller, ara::PlaybackRegion& region);

/// The samples as a buffer of one channel.
juce::AudioBuffer<float> monoBuffer(const std::vector<float>& samples);

/// Sets the parameter "input.mode" to a plain value: 0 live, 1 drum, 2 kit.
void setInputMode(Brontal6AudioProcessor& processor, float mode);

/// A trace line of the log as a test compares it: from its code on ("D 0x0424 ..."), without the time before it and
/// the line's end.
std::string traceText(std::string_view line);
/// The values of such a line, after its code.
std::vector<std::string> traceValues(const std::string& text);

/// Stores the document, or the objects of `filter`, and gives the bytes.
fmt::Bytes storeArchive(ara::DocumentControllerBase& controller, const ara::StoreObjectsFilter* filter = nullptr);
bool restoreArchive(ara::DocumentControllerBase& controller, const fmt::Bytes& archive,
                    const ara::RestoreObjectsFilter* filter = nullptr);

/// An instance as the controller sees it, with answers a test sets.
class FakeInstance : public ara::AraInstanceLink {
public:
    map::MapSession* mapSession() override { return nullptr; }
    fmt::Bytes exportMapBlock() override { return mapBlock; }
    ara::TrackIdentity trackIdentity() const override { return track; }
    std::int64_t trackOrderKey() const override { return order; }
    bool isTrackOwner() const override { return owner; }
    ara::ProcessorPort* port() override { return instance; }
    bool isOwnerWithoutView() const override { return owner && !view; }
    std::string trackName() const override { return name; }
    std::vector<std::string> audioModificationIds() const override { return clipIds; }
    fmt::Bytes captureStateForKeep() override { return state; }
    fmt::Bytes captureState() override
    {
        ++copies;
        return state;
    }
    bool isEligibleOwner() const override { return owner; }
    bool hasEditorRole() const override { return view; }
    bool isEventEditorRenderer() const override { return eventEditorRenderer; }
    std::uint64_t renderCounter() const noexcept override { return rendered; }
    void linkDeparted(ara::AraInstanceLink&) override { ++departures; }

    ara::TrackIdentity track = ara::noTrack;
    std::int64_t order = 0;
    bool owner = true;
    bool view = false;
    std::string name;
    std::vector<std::string> clipIds;
    fmt::Bytes state;
    fmt::Bytes mapBlock;
    int copies = 0;
    int departures = 0;
    bool eventEditorRenderer = false;
    std::uint64_t rendered = 0;
    ara::ProcessorPort* instance = nullptr;
};

} // namespace bt6::test
