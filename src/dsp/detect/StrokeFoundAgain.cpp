#include "dsp/detect/StrokeFoundAgain.h"

#include "dsp/math/Levels.h"

#include <algorithm>

namespace bt6::dsp {
namespace {

constexpr int lastIndex = captureLength - 1;

/// The input sample at which the window that ends at `position` holds its sample `index`.
std::int64_t inputPosition(std::int64_t position, int index, int factor) noexcept
{
    return position - std::int64_t{std::max(factor, 1)} * (lastIndex - index);
}

} // namespace

std::optional<std::int64_t> StrokeFoundAgain::take(const CaptureRecord& capture, int factor,
                                                   std::int64_t retrigger) noexcept
{
    // An unknown onset counts as the window's first sample.
    const int onset = capture.onsetIndex >= 0 && capture.onsetIndex <= lastIndex ? capture.onsetIndex : 0;
    const int peak = onset + peakIndex(capture.window.subspan(static_cast<std::size_t>(onset)));
    const Stroke stroke{capture.position, inputPosition(capture.position, onset, factor),
                        inputPosition(capture.position, peak, factor)};

    std::optional<std::int64_t> replaced;
    if (last && stroke.onset > last->onset && stroke.onset - last->onset < retrigger && stroke.onset <= last->peak)
        replaced = last->position;
    last = stroke;
    return replaced;
}

} // namespace bt6::dsp
