/*
 * Holds the recent stretch of a lane's decimated signal and copies windows from it into the
 * capture rings, along with longer snippets that also carry what follows the window. `feed` has to
 * come first for a segment, as `captureTargets` takes only targets among the samples that the last
 * `feed` added. A snippet waits in `snippets` until later feeds have brought the samples after its
 * window, and `publishSnippets` then hands it over.
 */
#include "engine/capture/WindowCapture.h"

#include "dsp/math/Rounding.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr int longestSnippet = 12288;
constexpr int snippetSlack = 32;
constexpr int targetsPerSegment = 8;

} // namespace

int WindowCapture::snippetLength(const CaptureConfig& config) noexcept
{
    // The part after the window scales with the analysis rate: at 44100 it is as long as the
    // window, at 22050 half as long, rounded up.
    const auto following = static_cast<int>(std::ceil(config.analysisRate() * double{dsp::captureLength} / 44100.0));
    return std::min(dsp::captureLength + following + snippetSlack, longestSnippet);
}

void WindowCapture::prepare(const CaptureConfig& config)
{
    decimation = config.decimation;
    samplesAfterWindow = snippetLength(config) - dsp::captureLength;
    signal.setCapacity(snippetLength(config) + config.blockSize);
    snippets.clear();
}

void WindowCapture::clear() noexcept
{
    signal.clear();
    snippets.clear();
}

std::int64_t WindowCapture::indexOf(std::int64_t position) const noexcept
{
    return dsp::floorDivide(position, decimation);
}

void WindowCapture::feed(std::span<const float> samples, std::int64_t position, bool inRangeMode,
                         bool samplesSilent) noexcept
{
    newSince = indexOf(position);
    // A gap, a jump or a change of mode drops the pending snippets too, as the new samples would
    // not continue their windows.
    if (newSince != signal.end() || inRangeMode != rangeMode)
        clear();
    rangeMode = inRangeMode;
    if (samplesSilent)
        signal.appendSilence(newSince, std::ssize(samples));
    else
        signal.append(newSince, samples);
}

bool WindowCapture::readWindow(std::int64_t position, HitWindow& window) const noexcept
{
    // The window includes the sample that `position` falls in: at a decimation of 4, position 103
    // is in sample 25, so the window runs from 26 - `captureLength` through 25.
    const auto first = indexOf(position) + 1 - dsp::captureLength;
    if (!signal.holds(first, dsp::captureLength))
        return false;
    signal.read(first, window);
    return true;
}

bool WindowCapture::captureWindow(std::int64_t position, std::span<const float> window, bool incomplete) noexcept
{
    auto* captured = rings.windows.beginPush();
    if (captured == nullptr) {
        ++rings.counters.droppedWindows;
        return false;
    }
    captured->lane = lane;
    captured->rangeMode = rangeMode;
    captured->incomplete = incomplete;
    captured->position = position;
    std::ranges::copy(window, captured->samples.begin());
    rings.windows.commitPush();
    // Raised after the commit with release order, so that a reader that acquires the count also
    // sees the window.
    rings.windowsPushed.fetch_add(1, std::memory_order_release);
    return true;
}

void WindowCapture::captureSnippet(std::int64_t position, std::span<const float> window) noexcept
{
    if (std::ranges::find(snippets, position, &PendingSnippet::position) != snippets.end())
        return;
    if (auto* pending = snippets.pushInPlace()) {
        pending->position = position;
        std::ranges::fill(std::ranges::copy(window, pending->window.begin()).out, pending->window.end(), 0.0f);
    }
}

void WindowCapture::captureTargets(const CaptureTargets& targets) noexcept
{
    int queued = 0;
    for (const auto& target : targets.between(newSince * decimation, signal.end() * decimation)) {
        HitWindow window;
        if (!readWindow(target.hitPosition, window)) {
            ++rings.counters.targetsTooEarly;
        } else if (queued < targetsPerSegment && captureWindow(target.hitPosition, window, false)) {
            captureSnippet(target.hitPosition, window);
            ++queued;
            ++rings.counters.targetsQueued;
        } else {
            // Reached past the segment's eighth queued target, or where the ring had no room,
            // which `droppedWindows` counts as well.
            ++rings.counters.targetsNotQueued;
        }
    }
}

void WindowCapture::publishSnippets() noexcept
{
    snippets.eraseIf([this](const PendingSnippet& pending) {
        const auto next = indexOf(pending.position) + 1;
        if (next + samplesAfterWindow > signal.end())
            return false;
        // Where the samples after the window have begun to leave the signal, or the ring is full,
        // the entry is erased unpublished rather than tried again.
        if (auto* snippet = next >= signal.begin() ? rings.snippets.beginPush() : nullptr) {
            snippet->lane = lane;
            snippet->rangeMode = rangeMode;
            snippet->position = pending.position;
            std::ranges::copy(pending.window, snippet->samples.begin());
            signal.read(next, std::span(snippet->samples).subspan(dsp::captureLength));
            rings.snippets.commitPush();
        }
        return true;
    });
}

} // namespace bt6::engine
