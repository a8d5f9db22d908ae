#pragma once

#include "dsp/resample/LagrangeRateConverter.h"
#include "map/pcm/ChunkSlots.h"
#include "map/pcm/PcmSource.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bt6::map {

/// Another source at another sample rate, converted in whole chunks on demand; the last four chunks stay. A
/// conversion never fails: what the inner source cannot give arrives as silence. One thread at a time.
class AnalysisRateSource final : public PcmSource {
public:
    static constexpr std::int64_t chunkFrames = 65536;
    static constexpr std::size_t cachedChunks = 4;

    /// `inner` must outlive it. Rates in Hz.
    AnalysisRateSource(PcmSource& inner, double sourceRate, double targetRate);

    std::int64_t lengthSamples() const override { return length; }
    int numChannels() const override { return channels; }

    /// Chunks converted to the analysis rate so far. Tests read it; nothing in the product needs it.
    std::int64_t conversions() const noexcept { return conversionCount; }

private:
    void readInside(int channel, std::int64_t start, std::span<float> dest) override;
    const float* chunkData(std::int64_t chunk, int channel);
    void convert(std::int64_t chunk, std::size_t slot);
    float* slotData(std::size_t slot, int channel) noexcept;

    PcmSource& inner;
    double ratio;
    std::int64_t innerLength;
    std::int64_t length;
    int channels;
    std::array<dsp::LagrangeRateConverter, 2> resamplers;
    ChunkSlots slots{cachedChunks};
    std::vector<float> samples;
    std::vector<float> scratch;
    std::int64_t conversionCount = 0;
};

} // namespace bt6::map
