#pragma once

#include "models/stemworker/FirFilter.h"
#include "models/stemworker/StemLink.h"
#include "models/stemworker/StemResampler.h"

namespace bt6::kitsense {

/// Where one stem is to be written. `right` may be null.
struct StemTarget {
    float* left = nullptr;
    float* right = nullptr;
};

/// The host's end of the stem worker's rings: it converts between the host's rate and 44.1 kHz on the way in and out.
/// One thread at a time; after `prepare` it neither allocates nor locks.
class HostPort {
public:
    explicit HostPort(StemLink& sharedLink) noexcept : link(sharedLink) {}

    void prepare(double hostRate, int hostBlock);
    int preparedBlock() const noexcept { return maxBlock; }
    /// What the converters add to the latency, in host samples.
    double conversionDelay(double hostRate) const noexcept;

    /// Forgets what the converters hold, for a stream that starts afresh.
    void restart() noexcept;

    /// False when the block does not fit; nothing of it is then taken.
    bool push(const float* left, const float* right, int count) noexcept;

    /// Host samples that every stem can deliver.
    int available() const noexcept;

    /// Reads stems from `firstStem` on, as long as they hold `count` samples; returns how many it read.
    int read(int firstStem, std::span<const StemTarget> targets, int count) noexcept;
    /// Drops `count` samples of every stem, and leaves the converter as reading them would, at a small part of the
    /// cost. False when it cannot, and nothing is dropped.
    bool discard(int count) noexcept;

private:
    /// Several channels of equal length.
    class Channels {
    public:
        void resize(int channels, int frames);
        int frames() const noexcept { return length; }
        float* operator[](int channel) const noexcept { return pointers[channel]; }
        float* const* all() const noexcept { return pointers.data(); }

    private:
        std::vector<float> samples;
        std::vector<float*> pointers;
        int length = 0;
    };

    void followResamplerGeneration() noexcept;
    bool pushResampled(const float* left, const float* right, int count) noexcept;
    void readResampled(int firstStem, std::span<const StemTarget> targets, int count, int framesNeeded) noexcept;

    StemLink& link;
    int maxBlock = 0;
    int appliedGeneration = 0;

    std::array<FirFilter, 2> antiAlias;
    Channels filtered; ///< Host-rate input that waits for the converter.
    int pending = 0;
    StemResampler inputResampler{1};
    Channels converted;

    Channels stemFrames;
    StemResampler outputResampler{separatedCount};
    Channels stemSamples;
};

} // namespace bt6::kitsense
