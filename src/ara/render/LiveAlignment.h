#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace bt6::ara {

/// The lag within ±`maxLag` at which `candidate` (n + 2 maxLag samples) best matches `reference` (n samples), as a
/// class: 1 a match (normalised correlation at least 0.9), 2 a mismatch (below 0.5), 0 in between, -1 when no lag
/// has enough energy on both sides or the input is unusable.
std::int32_t bestLagClass(const float* reference, const float* candidate, int n, int maxLag) noexcept;

/// The lag L in [-maxLag, maxLag] at which `a` (n values) correlates best with `b` (n + 2 maxLag values) read from
/// maxLag - L on, and that Pearson correlation; {0, -2} when nothing could be computed.
struct LagCorrelation {
    std::int32_t lag = 0;
    double correlation = -2.0;
};
LagCorrelation bestLagCorrelation(const float* a, const float* b, int n, int maxLag) noexcept;

/// The RMS of 64 samples.
float rms64(const float* samples) noexcept;

/// Measures how well the audio that the host passes through the plug-in matches the audio that the plug-in reads
/// itself through the document, so that the log shows a host whose own playback runs apart from its documents.
/// Nothing heard depends on it.
///
/// Audio thread for the block steps; the estimate is the message thread's. The level entries and the applied offset
/// cross between the two as relaxed atomics, so an estimate may read an entry half written, which it tolerates.
class LiveAlignment {
public:
    static constexpr int ringLength = 131072;
    static constexpr int levelEntries = 8192;
    static constexpr int levelSpan = 64;

    /// Not the audio thread. Never during a block.
    void prepare(int blockSize, double sampleRate);

    /// @name Audio thread. Once per track-render block, in this order around the host read.
    /// @{
    /// Before the read: keeps a mono copy of what the host passed in.
    void alignCaptureInput(const juce::AudioBuffer<float>& block, int count) noexcept;
    /// After the read: the host audio read for `position` goes into the ring.
    void alignStoreTrackAudio(const juce::AudioBuffer<float>& block, std::int64_t position, int count) noexcept;
    /// The levels of the input and of the ring's audio at the block's own `position`, 64 samples at a time.
    void alignRecordLevels(std::int64_t position, int count) noexcept;
    /// On every second call, once an offset is decided: does the input match the ring's audio at that offset?
    void alignCompareBlock(std::int64_t position, int count) noexcept;
    /// @}

    /// What an estimate changed in the values that the comparison uses.
    struct Applied {
        std::int64_t offset = 0;
        bool decided = false;
        double correlation = 0.0;
    };

    /// Message thread. At most every 500 ms: estimates the input's offset from the last 1.7 s of levels, and returns
    /// the values the comparison uses from now on when they changed.
    std::optional<Applied> alignEstimateOffset(double nowMs, double sampleRate);

    /// @name Any thread. Samples compared, and those in blocks that matched and that did not.
    /// @{
    std::uint64_t compared() const noexcept { return alignCompared.load(std::memory_order_relaxed); }
    std::uint64_t matched() const noexcept { return alignMatched.load(std::memory_order_relaxed); }
    std::uint64_t mismatched() const noexcept { return alignMismatched.load(std::memory_order_relaxed); }
    std::int64_t appliedOffset() const noexcept { return alignAppliedOffset.load(std::memory_order_relaxed); }
    bool appliedDecided() const noexcept { return alignAppliedDecided.load(std::memory_order_acquire); }
    std::int64_t levelCount() const noexcept { return alignLevelCount.load(std::memory_order_acquire); }
    /// @}

private:
    static float monoSample(const juce::AudioBuffer<float>& block, int index) noexcept;
    bool ringHolds(std::int64_t from, std::int64_t to) const noexcept;

    // The audio thread's own.
    std::vector<float> alignTrackRing;
    std::int64_t alignTrackNext = 0;
    std::int64_t alignTrackOldest = 0;
    std::vector<float> alignCapture;
    int capturedCount = 0;
    bool alignCaptured = false;
    std::vector<float> alignWindow;
    std::int64_t alignCompareCalls = 0;
    int compareMargin = 0;

    // Written by the audio thread, read by the estimate.
    std::array<std::atomic<std::int64_t>, levelEntries> alignPositions{};
    std::array<std::atomic<float>, levelEntries> alignLiveLevels{};
    std::array<std::atomic<float>, levelEntries> alignTrackLevels{};
    std::atomic<std::int64_t> alignLevelCount{0};

    // The estimate's own.
    double alignEstimateMs = -1e12;
    std::int64_t alignOffset = 0;
    bool alignDecided = false;
    std::int32_t alignPrevLag = 0;
    bool alignPrevValid = false;
    std::vector<float> liveScratch, trackScratch;

    // Written by the estimate, read by the audio thread.
    std::atomic<std::int64_t> alignAppliedOffset{0};
    std::atomic<bool> alignAppliedDecided{false};

    std::atomic<std::uint64_t> alignCompared{0};
    std::atomic<std::uint64_t> alignMatched{0};
    std::atomic<std::uint64_t> alignMismatched{0};
};

} // namespace bt6::ara
