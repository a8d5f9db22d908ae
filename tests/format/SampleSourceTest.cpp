#include "format/Qub6SampleSource.h"
#include "format/SampleSet.h"
#include "format/audio/PackedPcm.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <future>
#include <random>

using namespace bt6::fmt;
using namespace bt6::test;
using Status = bt6::stream::TailReader::Status;

namespace {

constexpr float untouched = 7.0f;

/// Reads into two channels and compares every value with the audio that went into the set.
bool readsBack(Qub6SampleSource& source, const SampleSet& set, std::uint32_t sample, std::size_t first,
               std::uint32_t count)
{
    const SmplEntry& entry = set.model.samples[sample];
    const std::size_t channels = *entry.channels;
    const std::size_t frames = std::min<std::size_t>(count, *entry.frames - first);
    std::vector<float> expected(frames * channels), left(count, untouched), right(count, untouched);
    pcmToFloat(ByteSpan{set.audio[sample]}.subspan(first * channels * *entry.bits / 8), static_cast<int>(*entry.bits),
               expected);

    const std::array destination{left.data(), right.data()};
    const auto read = source.read(sample, first, count, destination);
    for (std::size_t channel = 0; channel < destination.size(); ++channel)
        for (std::size_t i = 0; i < count; ++i)
            if (destination[channel][i] !=
                (channel < channels && i < frames ? expected[i * channels + channel] : untouched))
                return false;
    return read.status == Status::Delivered && read.frames == frames;
}

void editHead(PayloadBlob& blob, void (*edit)(PayloadHead&))
{
    PayloadHead head = valueOf(parsePayloadHead(blob.bytes));
    edit(head);
    std::ranges::copy(head.encode(), blob.bytes.begin());
}

} // namespace

TEST(Qub6SampleSource, ServesAnyRangeAcrossHeadAndTailToSeveralThreads)
{
    SampleSet set = SampleSet::everything(9000);
    for (int more = 0; more < 10; ++more) // More tails than there are decoders kept open.
        set.add({Codec::Flac, 16, 2, 44100}, 9000, 2000);
    set.model.summ.tally(set.model.samples);
    set.model.peaks.clear();
    const auto source = valueOf(Qub6SampleSource::open(set.write()));

    const auto readAtRandom = [&](std::uint32_t seed) {
        std::minstd_rand random{seed};
        const auto below = [&](std::size_t limit) { return static_cast<std::uint32_t>(random() % limit); };
        for (int read = 0; read < 200; ++read)
            if (!readsBack(*source, set, below(source->size()), below(9000), below(4000)))
                return false;
        return true;
    };
    auto other = std::async(std::launch::async, readAtRandom, 1);
    EXPECT_TRUE(readAtRandom(2));
    EXPECT_TRUE(other.get());

    EXPECT_EQ(source->read(0, 9000, 1, {}).status, Status::OutOfRange);
    EXPECT_EQ(source->read(13, 0, 1, {}).status, Status::OutOfRange);
    EXPECT_EQ(source->numFrames(13), 0u);
    EXPECT_EQ(source->sampleRate(1), 44100u);
}

TEST(Qub6SampleSource, HoldsOnlyHeadsAndOnlyUntilTheyAreRead)
{
    SampleSet set;
    for (int sample = 0; sample < 6; ++sample)
        set.add({Codec::Flac, 16, 1, 44100}, 1000, 100);
    const auto source = valueOf(Qub6SampleSource::open(set.write()));
    EXPECT_EQ(source->cachedHeadBytes(), 6 * 200u);

    for (std::uint32_t sample = 0; sample < 6; ++sample)
        EXPECT_TRUE(readsBack(*source, set, sample, 0, 100));
    EXPECT_EQ(source->cachedHeadBytes(), 0u);

    for (std::uint32_t sample = 0; sample < 6; ++sample)
        EXPECT_TRUE(readsBack(*source, set, sample, 0, 99));
    EXPECT_EQ(source->cachedHeadBytes(), 4 * 200u);
}

TEST(Qub6SampleSource, RefusesPayloadsThatContradictEachOtherOrTheirEntry)
{
    const std::pair<void (*)(SampleSet&), const char*> cases[] = {
        {[](SampleSet& s) { s.blobs[0].bytes.resize(63); },
         "PayloadHeadInvalid: sample uid 1: AUDI payload shorter than the 64-byte head"},
        {[](SampleSet& s) { s.blobs[3].bytes.push_back(0); },
         "PayloadHeadInvalid: sample uid 4: codec-0 AUDT length 965 != 64 + plain_bytes 900"},
        {[](SampleSet& s) { editHead(s.blobs[0], [](PayloadHead& h) { h.role = PayloadRole::Whole; }); },
         "ModelInvalid: sample uid 1: AUDI role must be 'head' (1) when an AUDT exists"},
        {[](SampleSet& s) { editHead(s.blobs[4], [](PayloadHead& h) { h.role = PayloadRole::Head; }); },
         "ModelInvalid: sample uid 7: AUDI role must be 'whole' (0) when no AUDT exists"},
        {[](SampleSet& s) { editHead(s.blobs[1], [](PayloadHead& h) { h.first_frame = 199; }); },
         "ModelInvalid: sample uid 1: AUDT first_frame 199 != AUDI frames 200"},
        {[](SampleSet& s) { editHead(s.blobs[1], [](PayloadHead& h) { h.sample_rate = 8000; }); },
         "ModelInvalid: sample uid 1: AUDT geometry/codec disagrees with its AUDI"},
        {[](SampleSet& s) { s.model.samples[0].frames = 601; },
         "ModelInvalid: sample uid 1: SMPL frames 601 != payload frames 600"},
        {[](SampleSet& s) { s.model.samples[1].codec = 1; },
         "ModelInvalid: sample uid 4: SMPL codec disagrees with the payload head"},
        {[](SampleSet& s) { s.blobs[2].bytes.back() ^= 1; },
         "PlainHashMismatch: sample uid 4 AUDI: decoded packed PCM fails the per-chunk plain_hash"},
        {[](SampleSet& s) {
             (s = {}).add({Codec::RawPcm, 16, 3, 44100}, 10);
         },
         "ModelInvalid: sample uid 1 declares 3 channels; the engine limit is 2"},
    };
    for (const auto& [edit, outcome] : cases) {
        SampleSet set = SampleSet::everything();
        edit(set);
        EXPECT_EQ(outcomeOf(Qub6SampleSource::open(set.write())), outcome);
    }
}

TEST(Qub6SampleSource, ALostTailFailsTheReadAndLeavesTheHeadPlayable)
{
    const SampleSet set = SampleSet::everything();
    const std::string path = set.write();
    const auto source = valueOf(Qub6SampleSource::open(path));
    const Bytes intact = readFile(path);
    std::filesystem::resize_file(path, source->file().findChunk(ChunkType::AUDT, 3)->payloadOffset() + 300);

    for (const std::uint32_t sample : {0, 1}) {
        const auto read = source->read(sample, 100, 400, {});
        EXPECT_EQ(read.status, Status::Failed);
        EXPECT_EQ(read.frames, 0u);
        EXPECT_TRUE(readsBack(*source, set, sample, 0, 100));
        EXPECT_EQ(source->lastError().code, ErrorCode::ChunkTruncated);
    }
    writeFile(path, intact);
    EXPECT_TRUE(readsBack(*source, set, 0, 100, 400));
}
