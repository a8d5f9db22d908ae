/*
 * Damages a complete file in three ways and checks that the readers refuse it with an error or
 * still deliver the right model. One test cuts the file at every size, one flips a bit in each
 * byte, and one rewrites chunk payloads at random under valid checksums. All go through
 * readEverything, which leaves its input on disk as "hostile.qub"; the bit-flip test opens that
 * same file again to compare models.
 */
#include "format/Qub6Head.h"
#include "format/Qub6SampleSource.h"
#include "format/SampleSet.h"
#include "support/sets/TestPublisher.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace bt6::fmt;
using namespace bt6::test;

namespace {

/// Takes a file through both readers and all of its audio. Returns the first error of the full reader.
std::optional<ErrorCode> readEverything(ByteSpan bytes)
{
    const std::string path = writeFile(scratchPath("hostile.qub"), bytes);
    EXPECT_NE(readQub6Head(path).error().code, ErrorCode::AllocationFailed);
    // Edited content no longer matches a signature, and this setting lets the reader go on to the
    // audio all the same.
    const auto opened = Qub6SampleSource::open(path, {.acceptBadSignature = true});
    if (!opened)
        return opened.error().code;

    Qub6SampleSource& source = **opened;
    std::vector<float> block(1000);
    const std::array destination{block.data()};
    for (std::uint32_t sample = 0; sample < source.size(); ++sample)
        for (std::uint64_t first = source.numFrames(sample); first > 0;) {
            first -= std::min<std::uint64_t>(first, block.size());
            if (source.read(sample, first, 1000, destination).status == Qub6SampleSource::Status::Failed)
                return source.lastError().code;
        }
    return std::nullopt;
}

} // namespace

TEST(HostileFile, EveryTruncationIsRefused)
{
    const Bytes intact = readFile(SampleSet::everything(40).write());
    for (std::size_t size = 0; size < intact.size(); ++size)
        ASSERT_EQ(readEverything(ByteSpan{intact}.first(size)),
                  size < minFileBytes ? ErrorCode::BadMagic : ErrorCode::FileBytesMismatch);
}

TEST(HostileFile, NoFlippedByteChangesTheModelUnnoticed)
{
    const std::string path = SampleSet::everything(40).write();
    const Qub6Model model = valueOf(Qub6File::open(path)).model();
    const Bytes intact = readFile(path);
    for (std::size_t offset = 0; offset < intact.size(); ++offset) {
        Bytes bytes = intact;
        // The flipped bit moves with the offset: byte 10 has bit 2 flipped.
        bytes[offset] ^= static_cast<std::uint8_t>(1 << offset % 8);
        ASSERT_NE(readEverything(bytes), ErrorCode::AllocationFailed) << offset;
        // Being refused is a fine outcome here. If the file does open, its model must equal the
        // intact one.
        if (const auto file = Qub6File::open(scratchPath("hostile.qub"))) {
            ASSERT_EQ(file->model(), model) << offset;
        }
    }
}

// Checksums stop accidents. These files have sound ones, so the damage reaches the parsers and the decoder.
TEST(HostileFile, ForgedContentFailsCleanly)
{
    SampleSet set = SampleSet::everything(40);
    set.add({Codec::Flac, 16, 1, 44100}, 9000, 10);
    // The summary has to count the added sample, and PEAK rows must match the number of samples,
    // so the old rows go.
    set.model.summ.tally(set.model.samples);
    set.model.peaks.clear();
    const TestPublisher publisher;
    const std::string path = set.write();
    publisher.sign(path);
    const SetImage original = SetImage::load(path);

    // The seed is fixed and the engine's output is set by the standard, so each run makes the same
    // edits. The list of errors that must be reached depends on that.
    std::mt19937 random{11};
    std::set<std::optional<ErrorCode>> outcomes;
    for (int round = 0; round < 4000; ++round) {
        SetImage image = original;
        // One number past the last chunk stands for the signature payload.
        const std::size_t victim = random() % (image.chunks.size() + 1);
        Bytes& payload = victim < image.chunks.size() ? image.chunks[victim].payload : *image.signPayload;
        // Odd rounds stay within the first 250 bytes, so that heads and leading fields are hit
        // often even in a long audio payload.
        const std::size_t reach = round % 2 == 0 ? payload.size() : std::min<std::size_t>(payload.size(), 250);
        for (auto edits = 1 + random() % 3; edits > 0; --edits)
            payload[random() % reach] = static_cast<std::uint8_t>(random());
        if (round % 10 == 0)
            payload.resize(random() % payload.size());
        outcomes.insert(readEverything(image.bytes()));
    }
    EXPECT_FALSE(outcomes.contains(ErrorCode::AllocationFailed));
    // These errors come from different layers, which shows that the edits got past the framing and
    // as far as the decoded audio.
    for (const ErrorCode reached : {ErrorCode::CborType, ErrorCode::ModelInvalid, ErrorCode::PayloadHeadInvalid,
                                    ErrorCode::FlacError, ErrorCode::GeometryMismatch, ErrorCode::PlainHashMismatch})
        EXPECT_TRUE(outcomes.contains(reached)) << errorCodeName(reached);
}
