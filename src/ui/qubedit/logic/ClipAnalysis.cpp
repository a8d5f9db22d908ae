/*
 * Decides whether a recording is silent, one sound or several hits, by running the hit finder on a
 * mono mix and then weighing the loudness of the hits and the gaps between them.
 */
#include "ui/qubedit/logic/ClipAnalysis.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit::logic {

std::vector<float> mixToMono(std::span<const float> interleaved, std::int32_t channels)
{
    if (channels <= 0)
        return {};
    const auto width = static_cast<std::size_t>(channels);
    // The division drops an incomplete last frame: 7 values in 2 channels give 3 frames.
    std::vector<float> mono(interleaved.size() / width);
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < width; ++c)
            sum += interleaved[f * width + c];
        mono[f] = sum / static_cast<float>(channels);
    }
    return mono;
}

ClipAnalysis analyseClip(std::span<const float> interleaved, std::int32_t channels, std::int32_t sampleRate)
{
    const auto loudest = [](std::span<const float> values) {
        float peak = 0.0f;
        for (const float v : values)
            peak = std::max(peak, std::fabs(v));
        return peak;
    };
    // Silence is judged before mixing, so channels that cancel each other in mono still count as
    // sound.
    if (channels <= 0 || sampleRate <= 0 || interleaved.empty() || !(loudest(interleaved) > 0.0f))
        return {};
    const std::vector<float> mono = mixToMono(interleaved, channels);
    const float peak = loudest(mono);
    HitFinder finder;
    ClipAnalysis result{ClipKind::OneSound, finder.findHits(mono, sampleRate)};
    if (result.hits.empty())
        return result;

    const double loud = std::pow(10.0, -0.3) * peak;
    const auto loudHits =
        std::count_if(result.hits.begin(), result.hits.end(), [&](const FoundHit& hit) { return hit.peak >= loud; });
    // A hit that sounds up to the next one is ended this far before it, so the strict comparison
    // below counts only hits that ended earlier.
    const auto leastGap = static_cast<std::int64_t>(0.001 * sampleRate);
    std::int64_t gaps = 0;
    for (std::size_t i = 0; i + 1 < result.hits.size(); ++i)
        if (result.hits[i].end < result.hits[i + 1].start - leastGap)
            ++gaps;
    if (loudHits > 1 || (loudHits > 0 && gaps > 0))
        result.kind = ClipKind::Hits;
    return result;
}

} // namespace bt6::ui::qubedit::logic
