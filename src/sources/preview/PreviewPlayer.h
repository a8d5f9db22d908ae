#pragma once

#include "core/Clock.h"
#include "core/Result.h"
#include "core/threads/TripleBuffer.h"
#include "sources/preview/PreviewDecoding.h"
#include "sources/preview/PreviewMixer.h"
#include "sources/preview/PreviewService.h"

#include <mutex>

namespace bt6::lib {

/// Auditions sample sets, samples and buffers on eight voices; the ninth play cuts the oldest.
///
/// `render` and `isSounding` are for the audio thread and take no lock. Everything else runs under one mutex.
class PreviewPlayer final : public PreviewService {
public:
    /// The voice started last.
    struct Playhead {
        sources::SharedClip clip; ///< null before the first play
        bool playing = false;
        std::optional<std::uint32_t> position; ///< in frames, once the audio thread has taken the voice up
    };

    explicit PreviewPlayer(const core::Clock& timeSource = core::systemClock()) : clock(timeSource) {}

    bool previewQub(const std::string& path, int articulation) override;
    bool previewQubSample(const std::string& path, int sampleNumber) override;
    void stop() override;
    bool playBuffer(std::span<const float> samples, int channels, int rate) override;
    bool replayMemory(const std::string& name) override;
    bool playMemory(const std::string& name, std::span<const float> samples, int channels, int rate) override;
    void setGain(float gain) override;
    float gain() const override;

    /// What `previewQubSample` would play, at the playback rate.
    fmt::Result<sources::SharedClip> clipOfSample(const std::string& path, int sampleNumber);

    Playhead playhead() const;

    /// A new rate stops the voices and empties the cache.
    void setPlaybackRate(int rate);
    int playbackRate() const;

    /// Passes every request on to the player of a linked instance, so that it sounds where the host is playing.
    /// This player itself, or one that has a delegate of its own, counts as none. Clear it before that player goes.
    /// The ARA instance link of the processor sets and clears it.
    void setDelegate(PreviewPlayer* player);
    /// Any thread. The player that requests go to instead; null for none.
    PreviewPlayer* currentDelegate() const noexcept { return delegate.load(); }

    /// Audio thread. Once per block, and not while the host renders offline. Adds the voices to the block. `nowNs`
    /// is on the clock handed in, as `sources::steadyNowNs` gives it.
    void render(std::span<float> left, std::span<float> right, double sampleRate, std::int64_t nowNs) noexcept;
    bool isSounding() const noexcept { return mixer.isSounding(); }
    /// Any thread. Grows with every block that it has rendered, so it stands still while the host calls for no audio
    /// from its instance.
    std::uint64_t renderedBlocks() const noexcept { return blocks.load(std::memory_order_relaxed); }
    /// Not the audio thread. Whether this player's previews are heard now: on the linked instance's player, when
    /// there is one.
    bool isHeard() const;

private:
    fmt::Result<sources::SharedClip> clipOfSet(const std::string& path, const PreviewSelector& selector);
    sources::SharedClip makeClip(std::span<const float> samples, int channels, int rate) const;
    std::string memoryKey(const std::string& name) const;
    bool play(sources::SharedClip clip);
    void silence();

    const core::Clock& clock;

    mutable std::mutex mutex;
    int rateHz = 44100;
    sources::ClipCache cache;
    PreviewVoices table;
    std::uint64_t playCount = 0;
    std::atomic<PreviewPlayer*> delegate{nullptr}; ///< changed under the mutex; other players only look

    core::TripleBuffer<PreviewVoices> published;
    sources::PreviewMixer mixer;
    std::atomic<std::uint64_t> blocks{0};
};

} // namespace bt6::lib
