/*
 * Chooses the hits whose sound is worth keeping and reads that sound from the source. The choice
 * works on track positions, and `captureTail` converts them to the source's frames.
 */
#include "map/analysis/HitTails.h"

#include <numeric>

namespace bt6::map {
namespace {

constexpr double longestTailSeconds = 2.1;
constexpr double gapBeforeNextSeconds = 0.002;

std::vector<TailWindow> windowsOf(std::span<const Hit> hits, std::vector<std::size_t> chosen, int factor)
{
    // Velocity stops at 1, so hits at or over full level tie, and the stable sort then puts the
    // earlier one first.
    std::ranges::stable_sort(chosen, std::greater(), [&](std::size_t i) { return hits[i].velocity; });
    chosen.resize(std::min(chosen.size(), maxTails));

    std::vector<TailWindow> windows;
    for (const auto i : chosen) {
        // The follower is the next of all hits, not the next chosen one, so a hit that was not
        // chosen still ends the tail.
        const bool hasNext = i + 1 < hits.size();
        windows.push_back({hits[i].position, hasNext ? hits[i + 1].windowStart(factor) : 0, hasNext});
    }
    return windows;
}

} // namespace

std::vector<TailWindow> chooseTailWindows(std::span<const Hit> hits, double rate, int factor)
{
    // Judges the gap before `later`; both ends of the list count as apart, so a single hit is
    // isolated. At 48 kHz, of hits at 0, 8000 and 10000 just the first is.
    const auto areApart = [&](std::size_t later) {
        return later == 0 || later == hits.size() ||
               hits[later].position - hits[later - 1].position >= isolationFrames(rate);
    };
    std::vector<std::size_t> isolated;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (areApart(i) && areApart(i + 1))
            isolated.push_back(i);
    return windowsOf(hits, std::move(isolated), factor);
}

std::vector<TailWindow> crowdedTailWindows(std::span<const Hit> hits, int factor)
{
    std::vector<std::size_t> all(hits.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return windowsOf(hits, std::move(all), factor);
}

std::optional<TailCapture> captureTail(PcmSource& source, int lane, const AnalysisInput& input, const TailWindow& tail)
{
    const double rate = input.detect.sampleRate;
    const auto frames = [rate](double seconds) { return static_cast<std::int64_t>(seconds * rate); };
    const auto window = windowFrames(input.detect.decimationFactor());
    const auto position = tail.position - input.start;

    // The window's last frame is the hit's position: 4096 frames ending at 10000 start at 5905. At
    // 48 kHz the tail may run to 106705, but a next window at 20000 ends it at 19904.
    const auto start = position - window + 1;
    auto end = std::min(start + frames(longestTailSeconds), source.lengthSamples());
    if (tail.hasNext)
        end = std::min(end, tail.nextStart - frames(gapBeforeNextSeconds) - input.start);
    if (position < 0 || end - start < window)
        return std::nullopt;

    TailCapture capture{.lane = static_cast<std::uint8_t>(lane),
                        .position = tail.position,
                        .infoA = static_cast<int>(rate),
                        .infoB = SpectrumEntry::fromAnalysis,
                        .values = std::vector<float>(end - start)};
    source.readMono(start, capture.values);
    return capture;
}

} // namespace bt6::map
