#pragma once

#include "core/threads/SpscRing.h"
#include "engine/voices/sample/LevelCorrections.h"
#include "engine/voices/sample/VoicePool.h"

#include <optional>
#include <span>

namespace bt6::engine {

struct VoiceBankConfig {
    double sampleRate = 44100.0;
    int blockSize = 4096;
    int stretcherCount = 8;
    float stretchBlockSeconds = 0.12f;
    float stretchIntervalSeconds = 0.03f;
    /// Every voice sounds one frame longer.
    bool extraFrame = false;
};

/// What the voices borrow from their trigger chain for one block.
struct VoiceContext {
    /// Null plays nothing. Call `VoiceBank::cutForInstrument` before rendering with another one.
    const Instrument* instrument;
    const DetectParams& params;
    /// The polarity that the chain detected in its input.
    bool inputInverted = false;
};

struct VoiceStatistics {
    int sounding = 0;
    /// Of those, the ones that run along with their layer's fader down.
    int muted = 0;
    float largestLevel = 0.0f;
};

/// The 256 sample voices of one trigger chain. Each hit starts a voice for every layer of the sample set at its exact
/// frame; voices play the resident head of their sample and then a stream, through a stretcher when speed and pitch
/// differ. Audio thread, or another while that is held out, unless stated. Only `prepare` allocates.
class VoiceBank {
public:
    /// Silences every voice and builds the stretchers.
    void prepare(const VoiceBankConfig& newConfig);
    /// Hands back the streams of the previous streamer. Without one, a voice fades out at the end of its head.
    void setStreamer(SampleStreamer* newStreamer) noexcept { pool.setStreamer(newStreamer); }

    /// Overwrites the two outputs with one block. The hits are sorted by `blockOffset`. True when it left them +0
    /// without a voice or a fade to render. `outputsHoldZero` says that both hold +0 already.
    bool render(const VoiceContext& context, std::span<const HitRecord> hits, std::int64_t blockStart,
                std::span<float> left, std::span<float> right, bool outputsHoldZero = false) noexcept;

    /// At `offset` of the next block, fades out the voices whose `hatIndex` is above `zone`. Ignored for a negative
    /// zone, or when 64 are waiting.
    void addChoke(int offset, int zone, int fadeFrames) noexcept;

    /// The envelope trigger's later, better estimate of a hit's level, which it heard up to the frame `heardPos`: from
    /// the frame after, or from the hit's start if that is later, its voices move to it within 5 ms. The frame does not
    /// depend on where the blocks are cut. The event waits for the hit at `hitPos` until `expiry`; of more than eight,
    /// the oldest is lost.
    void addChokeEvent(std::int64_t hitPos, std::int64_t heardPos, std::int64_t expiry, float level) noexcept
    {
        corrections.report(hitPos, heardPos + 1, expiry, level);
    }
    /// Forgets those events and the hits that wait for one.
    void clearChokeEvents() noexcept { corrections.clear(); }

    /// Moves the sounding voices to their layers' faders within 5 ms. Cheap when nothing changed.
    void applyLayerGains(const LayerGains& layerGain) noexcept;

    /// For a jump of the transport: fades every voice out over 20 ms and forgets all chokes.
    void reset() noexcept;
    /// For a change of instrument: stops every voice at once; with `fadeTail`, the last output frame decays over 5 ms.
    void cutForInstrument(bool fadeTail) noexcept;
    /// Stops every voice at once and takes back its stretcher and stream.
    void releaseVoices() noexcept { pool.stopAll(); }
    void releaseAllStreams() noexcept { pool.releaseAllStreams(); }

    /// @name One other thread, for the hit editor
    /// @{

    /// Switching on discards the marks that were not taken.
    void setRecordingPlayed(bool on) noexcept;
    std::optional<PlayedMark> takePlayed() noexcept { return played.pop(); }
    /// @}

    VoiceLog& log() noexcept { return diagnostics; }
    VoiceStatistics statistics() const noexcept;

private:
    struct ZoneChoke {
        int offset = 0;
        int zone = 0;
        int fadeFrames = 0;
    };

    void renderHits(const VoiceContext& context, std::span<const HitRecord> hits, std::int64_t blockStart,
                    std::span<float> left, std::span<float> right) noexcept;
    void applyChoke(const ZoneChoke& choke) noexcept;

    void startHit(const VoiceContext& context, const HitRecord& hit) noexcept;
    VoiceCourse courseOf(const DetectParams& params, const HitRecord& hit, const LayerEntries& entries) noexcept;
    void startVoice(Voice& voice, const VoiceContext& context, const HitRecord& hit, const LayerEntry& entry,
                    VoiceCourse course) noexcept;
    std::int64_t lengthOf(const VoiceCourse& course, std::int64_t sampleFrames, int startTrim) const noexcept;

    void renderSpan(const Instrument& instrument, std::span<float> left, std::span<float> right) noexcept;
    void runStretchers() noexcept;
    void addTailFade(std::span<float> left, std::span<float> right) noexcept;

    VoiceBankConfig config;
    VoiceTimes times;
    /// The most frames that are rendered in one go; 0 until prepared.
    int spanLimit = 0;
    VoicePool pool;
    VoiceScratch scratch;
    std::uint64_t hitSerial = 0;

    core::FixedList<ZoneChoke, 64> zoneChokes;
    LevelCorrections corrections;

    std::array<float, 2> lastOut{};
    std::array<float, 2> tailStart{};
    int tailFramesLeft = 0;

    core::SpscRing<PlayedMark, 64> played;
    std::atomic<bool> recordingPlayed = false;
    std::int64_t playedSerial = 0;
    VoiceLog diagnostics;
};

} // namespace bt6::engine
