/*
 * Finds the part of interleaved audio worth playing and holds the process-wide trim settings. The
 * search takes its thresholds as arguments and never reads those settings, which a mutex guards so
 * that callers get a whole copy.
 */
#include "import/AutoTrim.h"

#include "dsp/math/Decibels.h"

#include <algorithm>
#include <mutex>

namespace bt6::lib::trim {
namespace {

std::mutex settingsMutex;
AutoTrim currentSettings;

} // namespace

AutoTrim autoTrimSettings()
{
    const std::scoped_lock lock(settingsMutex);
    return currentSettings;
}

void setAutoTrimSettings(const AutoTrim& settings)
{
    const std::scoped_lock lock(settingsMutex);
    currentSettings = settings;
}

FrameRange findAudibleRange(std::span<const float> interleaved, int channels, int sampleRate,
                            const Thresholds& thresholds, int tailMs)
{
    const auto stride = static_cast<std::size_t>(channels);
    const std::uint64_t frames = interleaved.size() / stride;
    const float startLevel = dsp::dbToGain(static_cast<float>(thresholds.startDb));
    const float endLevel = dsp::dbToGain(static_cast<float>(thresholds.endDb));

    // The negated comparison makes a NaN sample count as silence.
    std::size_t first = 0;
    while (first < frames * stride && !(std::abs(interleaved[first]) >= startLevel))
        ++first;
    // Also catches empty input, so the subtraction below cannot wrap.
    if (first == frames * stride)
        return {0, frames};
    std::size_t last = frames * stride - 1;
    while (last > first && !(std::abs(interleaved[last]) > endLevel))
        --last;

    const auto tailFrames = static_cast<std::uint64_t>(std::int64_t{sampleRate} * tailMs / 1000);
    // In stereo, a last loud sample at index 9 is in frame 4, so the end is 5 plus the tail.
    return {first / stride, std::min(frames, last / stride + 1 + tailFrames)};
}

} // namespace bt6::lib::trim
