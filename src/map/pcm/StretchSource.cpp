/*
 * Pulls interleaved stereo in blocks counted from the start of the stretch and keeps one at a
 * time, so a read that crosses back over a block border pulls again.
 */
#include "map/pcm/StretchSource.h"

namespace bt6::map::finish {
namespace {

constexpr std::int64_t blockFrames = 65536;

} // namespace

void StretchSource::readInside(int channel, std::int64_t start, std::span<float> dest)
{
    for (float& sample : dest) {
        if (!hasFailed && !cached.contains(start))
            hasFailed = !load(start / blockFrames * blockFrames);
        sample = hasFailed ? 0.0f : blockCache[2 * (start - cached.start) + channel];
        ++start;
    }
}

bool StretchSource::load(std::int64_t blockStart)
{
    cached = {blockStart, std::min(blockStart + blockFrames, window.length())};
    blockCache.clear();
    for (auto next = cached.start; next < cached.end;) {
        pulled.clear();
        // `NotYet` counts as a failure too. An empty delivery would keep this loop from ever
        // advancing, and an odd count is no whole number of stereo frames.
        if (!pull || pull(window.start + next, cached.end - next, pulled, cancel) != PullStatus::Delivered ||
            pulled.empty() || pulled.size() % 2 != 0)
            return false;
        const auto frames = std::min(std::ssize(pulled) / 2, cached.end - next);
        blockCache.insert(blockCache.end(), pulled.begin(), pulled.begin() + 2 * frames);
        next += frames;
    }
    return true;
}

} // namespace bt6::map::finish
