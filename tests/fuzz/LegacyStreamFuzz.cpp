// Legacy sample sets streamed from their file, as the voices read them: every sample, in blocks, past its end.

#include "fuzz/FuzzInput.h"
#include "sources/legacy/LegacyReader.h"
#include "sources/legacy/LegacyTailReader.h"

#include <vector>

using namespace bt6;

// Every read lands in the same two 256-frame buffers and its result is dropped, so only the
// channel check below and a crash can fail the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::fileOf({data, size}, "input.qub");
    const fmt::LegacyReadResult read = fmt::readLegacyQub(path);
    if (!read.qub)
        return 0;
    auto opened = fmt::LegacyTailReader::open(path, *read.qub);
    if (!opened)
        return 0;
    auto& reader = **opened;
    constexpr std::uint32_t blockFrames = 256, maxChannels = 2, blocksRead = 8;
    std::vector<float> left(blockFrames), right(blockFrames);
    for (std::uint32_t sample = 0; sample < read.qub->samples.size(); ++sample) {
        // This comes before the reads because channels holds two pointers; a larger count would
        // let the span handed to read reach past the array.
        fuzz::expect(reader.numChannels(sample) <= maxChannels, "a legacy sample has one or two channels");
        for (std::uint32_t block = 0; block <= blocksRead; ++block) {
            float* channels[] = {left.data(), right.data()};
            // Blocks 0 to 7 start at 0, 256 and so on to 1792; the extra ninth pass starts exactly
            // at the sample's end.
            const auto first = block == blocksRead ? reader.numFrames(sample) : std::uint64_t{block} * blockFrames;
            (void)reader.read(sample, first, blockFrames, {channels, reader.numChannels(sample)});
        }
    }
    return 0;
}
