/*
 * Cuts each request down to what exists, so that `readInside` gets only valid channels and frames.
 * Stereo and mono reads go through `read` and share its silence outside the source.
 */
#include "map/pcm/PcmSource.h"

#include "core/RangeSet.h"
#include "dsp/resample/StereoDecimator.h"

#include <vector>

namespace bt6::map {

void PcmSource::read(int channel, std::int64_t start, std::span<float> dest)
{
    const auto inside = core::Range{start, start + std::ssize(dest)}.intersection({0, lengthSamples()});
    const bool exists = channel >= 0 && channel < numChannels() && !inside.empty();
    // Silence goes in first and the existing part over it. For 10 frames from -3 on, the first 3
    // stay silent and the source's frame 0 lands at index 3.
    if (!exists || inside.length() < std::ssize(dest))
        std::ranges::fill(dest, 0.0f);
    if (exists)
        readInside(channel, inside.start, dest.subspan(inside.start - start, inside.length()));
}

void PcmSource::readStereo(std::int64_t start, std::span<float> left, std::span<float> right)
{
    read(0, start, left);
    if (numChannels() > 1)
        read(1, start, right);
    else
        std::ranges::copy(left, right.begin());
}

void PcmSource::readMono(std::int64_t start, std::span<float> dest)
{
    if (numChannels() < 2) {
        read(0, start, dest);
        return;
    }
    // The fold is chosen from the stretch before too, as detection, which hears the take from its start, has it
    // chosen by the first frame.
    const auto lead = static_cast<std::size_t>(dsp::AnalysisDownmix::settlingFrames);
    // Both channels start `lead` frames early and the folded lead is dropped at the end. Close to
    // the start of the source those extra frames are silence.
    std::vector<float> left(lead + dest.size()), right(left.size()), mixed(left.size());
    read(0, start - static_cast<std::int64_t>(lead), left);
    read(1, start - static_cast<std::int64_t>(lead), right);
    dsp::AnalysisDownmix().fold(left, right, mixed);
    std::ranges::copy(std::span(mixed).subspan(lead), dest.begin());
}

void BufferPcmSource::readInside(int channel, std::int64_t start, std::span<float> dest)
{
    std::ranges::copy(channels[channel].subspan(start, dest.size()), dest.begin());
}

} // namespace bt6::map
