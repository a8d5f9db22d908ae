// Version-6 sample sets, through the head reader, the full reader and every frame of their audio.
// Mode 0 takes the input as a whole file. Mode 1 keeps the checksums right, as a careful forger would: the next byte
// picks a chunk of a complete set and the rest becomes its payload, so the damage reaches the parsers and decoders.

#include "format/Qub6Head.h"
#include "format/Qub6SampleSource.h"
#include "format/SampleSet.h"
#include "fuzz/FuzzInput.h"

#include <array>

using namespace bt6;

namespace {

const test::SetImage& completeSet()
{
    static const test::SetImage image = [] {
        (void)fuzz::fileOf({}, "start");
        return test::SetImage::load(test::SampleSet::everything(40).write("complete.qub"));
    }();
    return image;
}

fmt::Bytes forged(fuzz::Input bytes)
{
    test::SetImage image = completeSet();
    const std::uint8_t victim = fuzz::takeMode(bytes);
    image.chunks[victim % image.chunks.size()].payload.assign(bytes.begin(), bytes.end());
    return image.bytes();
}

void readEverything(const std::string& path)
{
    (void)fmt::readQub6Head(path);
    const auto opened = fmt::Qub6SampleSource::open(path, {.acceptBadSignature = true});
    if (!opened)
        return;
    fmt::Qub6SampleSource& source = **opened;
    std::array<float, 2 * 512> block{};
    const std::array destination{block.data(), block.data() + 512};
    for (std::uint32_t sample = 0; sample < source.size(); ++sample)
        for (std::uint64_t first = 0; first < source.numFrames(sample); first += 512)
            if (source.read(sample, first, 512, destination).status == fmt::Qub6SampleSource::Status::Failed)
                break;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    if (fuzz::takeMode(bytes) % 2 == 0) {
        readEverything(fuzz::fileOf(bytes, "input.qub"));
    } else {
        const fmt::Bytes file = forged(bytes);
        readEverything(fuzz::fileOf(file, "input.qub"));
    }
    return 0;
}
