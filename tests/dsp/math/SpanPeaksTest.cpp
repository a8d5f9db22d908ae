#include "dsp/math/SpanPeaks.h"
#include "dsp/math/Levels.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace bt6::dsp {
namespace {

// Past the first few spans the peaks come from runs of samples; every span, also one reaching outside the window, must
// still have the peak that scanning it gives, to the bit.
TEST(SpanPeaks, GiveWhatScanningEachSpanGives)
{
    for (const std::size_t size : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                   std::size_t{2304}, SpanPeaks::capacity, SpanPeaks::capacity + 1}) {
        test::Signal window = test::noise(size, static_cast<std::uint32_t>(size));
        // A NaN counts as nothing, and a negative zero as zero.
        window[size / 2] = std::numeric_limits<float>::quiet_NaN();
        window[size / 3] = -0.0f;
        if (size > 100)
            std::fill(window.begin(), window.begin() + 100, -0.0f);

        SpanPeaks peaks(window);
        std::mt19937 random(7);
        const auto signedSize = static_cast<std::int64_t>(size);
        std::uniform_int_distribution<std::int64_t> edge(-70, signedSize + 70);
        for (int query = 0; query < 4 * SpanPeaks::directQueries; ++query) {
            std::int64_t begin = edge(random), end = edge(random);
            if (query % 5 == 0)
                end = begin + SpanPeaks::runLength - 1 + query % 3;
            // Spans that start or end on the run that starts on the NaN.
            if (query % 7 == 0)
                begin = signedSize / 2;
            if (query % 11 == 0)
                end = signedSize / 2 + SpanPeaks::runLength;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(peaks.in(begin, end)),
                      std::bit_cast<std::uint32_t>(peakAbsIn(window, begin, end)))
                << size << " samples, [" << begin << ", " << end << "), query " << query;
        }
    }
}

} // namespace
} // namespace bt6::dsp
