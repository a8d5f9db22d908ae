#include "dsp/detect/TrackerRecords.h"

#include "dsp/math/Levels.h"

namespace bt6::dsp {

void HopRecord::measureLevels(std::span<const float> hop) noexcept
{
    constexpr int sliceLength = hopLength / sliceCount;
    for (int slice = 0; slice < sliceCount; ++slice)
        slicePeaks[slice] = peakAbs(hop.subspan(slice * sliceLength, sliceLength));
    peak = peakAbs(slicePeaks);
    rms = rmsOfSpan(hop, 0, hopLength);
}

} // namespace bt6::dsp
