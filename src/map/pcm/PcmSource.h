#pragma once

#include <cstdint>
#include <span>

namespace bt6::map {

/// Audio for an analysis to read, in any order. One thread at a time.
class PcmSource {
public:
    virtual ~PcmSource() = default;

    virtual std::int64_t lengthSamples() const = 0;

    /// 1 or 2.
    virtual int numChannels() const = 0;

    /// Fills all of `dest` from frame `start` on. What lies outside the source, or cannot be had, is silence.
    void read(int channel, std::int64_t start, std::span<float> dest);

    /// A mono source fills both.
    void readStereo(std::int64_t start, std::span<float> left, std::span<float> right);

    /// The channels folded into one as detection folds them (see `dsp::AnalysisDownmix`), without its delay.
    void readMono(std::int64_t start, std::span<float> dest);

protected:
    /// `read` for a channel that exists and frames that do, at least one.
    virtual void readInside(int channel, std::int64_t start, std::span<float> dest) = 0;
};

/// Audio in memory, which must outlive it.
class BufferPcmSource final : public PcmSource {
public:
    /// `second` is empty for mono, and else as long as `first`.
    explicit BufferPcmSource(std::span<const float> first, std::span<const float> second = {}) noexcept
        : channels{first, second}
    {}

    std::int64_t lengthSamples() const override { return std::ssize(channels[0]); }
    int numChannels() const override { return channels[1].empty() ? 1 : 2; }

private:
    void readInside(int channel, std::int64_t start, std::span<float> dest) override;

    std::span<const float> channels[2];
};

} // namespace bt6::map
