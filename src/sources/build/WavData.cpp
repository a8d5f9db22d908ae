#include "sources/build/WavData.h"

#include "format/audio/PackedPcm.h"

#include <algorithm>
#include <cmath>

namespace bt6::lib {

WavData WavData::fromFloat(std::span<const float> interleaved, int channelCount, int rate, int bits)
{
    WavData audio{bits, channelCount, rate, interleaved.size() / static_cast<std::size_t>(channelCount), {}};
    const auto values = interleaved.first(audio.frames * static_cast<std::size_t>(channelCount));
    if (bits == fmt::floatPcmBits) {
        fmt::putBytes(audio.bytes, {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()});
        return audio;
    }

    const double limit = std::ldexp(1.0, bits - 1), fullScale = bits == 16 ? limit - 1.0 : limit;
    std::vector<std::int32_t> integers(values.size());
    std::ranges::transform(values, integers.begin(), [&](float value) {
        return static_cast<std::int32_t>(std::lrint(std::clamp(value * fullScale, -limit, limit - 1.0)));
    });
    const std::int32_t* const oneRun[]{integers.data()};
    fmt::appendPacked(audio.bytes, oneRun, integers.size(), bits);
    return audio;
}

std::vector<float> WavData::toFloat() const
{
    std::vector<float> values(frames * static_cast<std::size_t>(channels));
    fmt::pcmToFloat(bytes, bitsPerSample, values);
    return values;
}

fmt::ByteSpan WavData::pcm(std::uint64_t first, std::uint64_t end) const
{
    return fmt::ByteSpan(bytes).subspan(fmt::packedBytes(first, channels, bitsPerSample),
                                        fmt::packedBytes(end - first, channels, bitsPerSample));
}

} // namespace bt6::lib
