#include "dsp/detect/TrackerRecords.h"

#include "dsp/math/Levels.h"
#include "dsp/strip/BlockLevel.h"

namespace bt6::dsp {

void HopRecord::measureLevels(std::span<const float> hop, bool knownSilent) noexcept
{
    constexpr int sliceLength = hopLength / sliceCount;
    // Every peak and the mean square of a silent hop are +0.
    if (knownSilent || isSilent(hop.first(hopLength))) {
        slicePeaks.fill(0.0f);
        peak = rms = 0.0f;
        return;
    }
    for (int slice = 0; slice < sliceCount; ++slice)
        slicePeaks[slice] = peakAbs(hop.subspan(slice * sliceLength, sliceLength));
    peak = peakAbs(slicePeaks);
    rms = rmsOfSpan(hop, 0, hopLength);
}

} // namespace bt6::dsp
