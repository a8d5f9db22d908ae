/*
 * Checks that sets in the older layouts load directly and also convert to the current model, with
 * the same audio and the same grouping either way. `mixedSet` describes a small set, `LegacyFile`
 * turns it into bytes that a test can alter, and `read` and `load` take those through the reader
 * and into an instrument. Both save to the same scratch path "set.qub", and some tests then import
 * or decode that very file, so they must call `load` or `read` first. The rest covers damaged,
 * truncated, very large and randomly altered files.
 */
#include "drums/Sets.h"
#include "sources/legacy/LegacyImporter.h"
#include "sources/legacy/LegacyReader.h"
#include "sources/preview/PreviewDecoding.h"
#include "support/LegacySets.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

#include <random>

namespace bt6::test {
namespace {

using namespace fmt;
using testing::ElementsAre;
using testing::HasSubstr;

// The frame count doubles as the noise seed, so samples of different lengths also differ in
// content and cannot be mistaken for each other.
lib::WavData noiseAudio(std::size_t frames, float amplitude, int bits = 16, int channels = 1, int rate = 44100)
{
    return lib::WavData::fromFloat(noise(frames * channels, frames, amplitude), channels, rate, bits);
}

/// Two soft takes and a loud one, and a room recording of the first.
LegacySetSpec mixedSet(const std::string& magic, std::size_t frames = 20000)
{
    // The samples differ in bit depth, channel count, length and FLAC use, so a mix-up of
    // per-sample fields shows in the audio. Partner 4 is the uid of the last sample, which has
    // group 0 and therefore belongs to no cell.
    return {magic,
            {{.audio = noiseAudio(frames, 0.1f, 16, 1), .roomPartner = 4, .flac = true},
             {.audio = noiseAudio(frames / 4, 0.1f, 32, 1)},
             {.audio = noiseAudio(frames + 1, 0.8f, 24, 2), .group = 2, .flac = true},
             {.audio = noiseAudio(frames / 2, 0.02f, 16, 2), .group = 0, .roomSlot = 1}},
            {0.1f, 0.8f}};
}

LegacyReadResult read(const std::string& path)
{
    // Measuring peaks decodes each payload, so damaged audio is already refused here and not only
    // when the heads are read.
    return readLegacyQub(path, {.measurePeaks = true, .blobDecoder = &legacyBlobDecoder()});
}

LegacyReadResult read(const LegacyFile& file)
{
    return read(file.save(scratchPath("set.qub")));
}

Instrument::LoadResult load(const LegacyFile& file)
{
    // `value()` throws if the reader refused the file, so this is for files that are expected to
    // be readable.
    return Instrument::fromLegacyQub(read(file).qub.value(), scratchPath("set.qub"), 44100);
}

Signal wholeSample(const Instrument& instrument, std::uint32_t sample)
{
    // 99 channels and about a million frames are upper limits beyond what these sets hold, so the
    // whole sample is returned.
    return stream::interleave(stream::readWholeSample(instrument.activeSource().get(), sample, 99, 1 << 20));
}

TEST(LegacySet, EveryLayoutLoadsAndConvertsWithExactAudio)
{
    for (const char* magic : {"Qub_v3.0", "Qub_v3.1", "Qub_v3.2", "Qub_v3.3", "Qub_v3.4", "Qub_v3.5", "Qub_v4.0"}) {
        SCOPED_TRACE(magic);
        const LegacySetSpec set = mixedSet(magic);
        const LegacyFile file(set);
        const auto legacy = load(file);
        ASSERT_EQ(legacy.error, "");
        // Imports the file that `load` has just saved.
        const auto converted = importLegacyQub(scratchPath("set.qub"));
        ASSERT_TRUE(converted) << converted.error().message;
        const auto modern = drums::makeInstrument(*converted);

        // Comparing the magics as text gives the order of versions, since they have equal length
        // and differ only in their digits.
        const bool hasRooms = std::string_view(magic) >= "Qub_v3.4";
        // Both routes must give the same instrument. Layouts without rooms fall back to no link,
        // the name "Room 1" and a gain of 0.
        for (const Instrument* instrument : {legacy.instrument.get(), modern.get()}) {
            for (std::uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(wholeSample(*instrument, i), set.samples[i].audio.toFloat()) << i;
                EXPECT_EQ(instrument->peaks[i], peak(set.samples[i].audio.toFloat())) << i;
            }
            EXPECT_THAT(instrument->layers.cell(1, 1), ElementsAre(1, 2));
            EXPECT_THAT(instrument->layers.cell(2, 1), ElementsAre(3));
            EXPECT_EQ(instrument->layers.pedalMask, std::string_view(magic) >= "Qub_v3.2" ? 2 : 0);
            EXPECT_EQ(instrument->roomLinks.linked(1, 1), hasRooms ? 4 : 0);
            EXPECT_EQ(instrument->roomNames[0], hasRooms ? "Hall" : "Room 1");
            EXPECT_EQ(instrument->roomGains[0], hasRooms ? 0.25f : 0.0f);
        }
        const Qub6Model& model = converted->model;
        EXPECT_EQ(model.mtad.aux_text_6, "Title");
        EXPECT_EQ(model.samples[2].name, "Hit 3");
        // 250 ms at 44100 is 11025 frames. The first sample has 20000 and is split there, while
        // the second, with 5000, fits into its head and so needs no tail chunk.
        EXPECT_EQ(model.samples[0].head_frames, 11025u);
        EXPECT_FALSE(model.samples[1].audt_uid);
        EXPECT_EQ(model.legacy_origin->source_file_blake2b128, blake2b128(file.bytes));
        // Even with a limit of 1, a legacy sample is previewed in full.
        EXPECT_EQ(
            lib::decodeQubSample(scratchPath("set.qub"), {.sampleNumber = 3}, 1, lib::DecodeMode::Preview)->samples,
            set.samples[2].audio.toFloat());
    }
}

TEST(LegacySet, DerivesGroupsFromLevelsForEachArticulation)
{
    for (const char* magic : {"Qub_v3.1", "Qub_v4.0"}) {
        LegacySetSpec set{.magic = magic, .legacyProps = true};
        // All samples carry the stored group 9, which is not used for these old properties. Their
        // levels decide instead: -6 and -20 dB open groups 1 and 2, and -6.5 and -20.2 dB are near
        // enough to join them. The first sample of each group gives its level.
        for (const auto& [db, articulation] : {std::pair(-6.0f, 1), {-20.0f, 1}, {-6.5f, 1}, {-20.2f, 1}, {-20.0f, 2}})
            set.samples.push_back(
                {lib::WavData::fromFloat(Signal(8, std::pow(10.0f, db / 20)), 1, 44100), 9, articulation});
        const LegacyQub qub = read(LegacyFile(set)).qub.value();

        EXPECT_THAT(qub.dynamicLevels, ElementsAre(qub.samples[0].nativePeak, qub.samples[1].nativePeak));
        EXPECT_THAT(qub.selection.cell(1, 1), ElementsAre(1, 3));
        EXPECT_THAT(qub.selection.cell(2, 1), ElementsAre(2, 4));
        EXPECT_THAT(qub.selection.cell(1, 2), ElementsAre(5)) << "numbering restarts with each articulation";
    }
}

TEST(LegacySet, ConvertedBandsReachHalfwayToTheirNeighbours)
{
    LegacySetSpec set = mixedSet("Qub_v3.2", 40);
    // The levels are deliberately out of order, as neighbours are found by level and not by
    // position. The midpoints are (0.25 + 0.5) / 2 = 0.375 and (0.5 + 1) / 2 = 0.75, so the second
    // band is the open-ended top one and the third lies between the two edges.
    set.groupLevels = {0.25f, 1.0f, 0.5f};
    const auto converted = importLegacyQub(LegacyFile(set).save(scratchPath("set.qub")), {.withPayloads = false});
    std::vector<double> edges;
    for (const DynamicsEntry& band : converted->model.mtad.dynamics)
        edges.insert(edges.end(), {*band.lower, *band.upper});
    EXPECT_THAT(edges, ElementsAre(-HUGE_VAL, 0.375, 0.75, HUGE_VAL, 0.375, 0.75));
    EXPECT_TRUE(converted->blobs.empty());
}

TEST(LegacySet, RefusesBrokenHeadersInSoManyWords)
{
    // Each row damages one thing in an otherwise sound v4 file. `put` takes an offset, an index
    // and a value, so index 1 addresses the second sample, and the messages count samples from 1.
    // The limits are tried just past their edge, such as 47728 bytes for a header of 47729.
    const std::pair<std::function<void(LegacyFile&)>, const char*> cases[]{
        {[](LegacyFile& f) { f.bytes.clear(); }, "0-length file"},
        {[](LegacyFile& f) { f.bytes.resize(7); }, "file too short for the 8-byte version magic"},
        {[](LegacyFile& f) { f.bytes[3] = 7; }, "not a legacy qub (magic 'Qub?v4.0';"},
        {[](LegacyFile& f) { f.bytes.resize(47728); }, "truncated header: Qub_v4.0 needs 47729 bytes, file has 47728"},
        {[](LegacyFile& f) { f.bytes.pop_back(); }, "— truncated container"},
        {[](LegacyFile& f) { f.put<std::uint32_t>(42852, 0, 1); }, "ext_bytes=1 (this reader requires exactly 4885)"},
        {[](LegacyFile& f) { f.put<std::int16_t>(366, 0, 385); },
         "sample_count=385 exceeds the Qub_v4.0 layout maximum of 384"},
        {[](LegacyFile& f) { f.put<std::int16_t>(368, 0, -1); }, "dynamic_count=-1 outside 0..384"},
        {[](LegacyFile& f) { f.put<std::int16_t>(368, 0, 300); }, "dynamic_count=300 exceeds"},
        {[](LegacyFile& f) { f.put<std::uint8_t>(33890, 1, 8); }, "sample 2: bits=8 (only"},
        {[](LegacyFile& f) { f.put<std::int32_t>(26210, 0, 67108865); }, "sample 1: length 67108865 exceeds"},
        {[](LegacyFile& f) { f.put<std::uint8_t>(42857, 1, 1); }, "sample 2: v4 codec-1 (FLAC) with 32-bit float"},
        {[](LegacyFile& f) { f.bytes[47729 + 60] ^= 1; },
         "sample 1: v4 payload decode failed: sample 1: v4 payload CRC-32/IEEE mismatch (stored 0x"},
    };
    for (const auto& [damage, message] : cases) {
        LegacyFile file(mixedSet("Qub_v4.0", 400));
        damage(file);
        const LegacyReadResult result = read(file);
        EXPECT_THAT(result.error, HasSubstr(message));
        // A refusal must leave neither a set nor the mark of an empty stub, which is a separate
        // outcome.
        EXPECT_FALSE(result.qub || result.emptyStub) << message;
    }
    EXPECT_TRUE(read(LegacyFile(mixedSet("Qub_v3.0", 4)).put<std::uint8_t>(264, 0, 200)).emptyStub);
    // The standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(crc32Ieee(asBytes("123456789")), 0xCBF43926u);
}

TEST(LegacySet, AShortOldFileLoadsWithSilenceForWhatIsMissing)
{
    const LegacySetSpec set = mixedSet("Qub_v3.2", 400);
    LegacyFile file(set);
    // The last payload is 16-bit, so nine missing bytes are four whole values and half of a fifth.
    // The fifth cannot be rebuilt from one byte, and five values turn silent. A v4 file cut short
    // is refused instead.
    file.bytes.resize(file.bytes.size() - 9);
    const auto loaded = load(file);
    EXPECT_THAT(loaded.notes, ElementsAre(HasSubstr("loading the bytes that exist")));

    Signal expected = set.samples[3].audio.toFloat();
    std::fill(expected.end() - 5, expected.end(), 0.0f);
    EXPECT_EQ(wholeSample(*loaded.instrument, 3), expected);
    EXPECT_EQ(wholeSample(*drums::makeInstrument(*importLegacyQub(scratchPath("set.qub"))), 3), expected);
}

TEST(LegacySet, ReadsAFileOfMoreThanTwoGibibytes)
{
    LegacyFile file({.samples = std::vector<LegacySampleSpec>(8, {noiseAudio(1, 0.5f, 32)})});
    // 67108864 frames of 4 bytes are 2^28 bytes, so eight samples make exactly 2^31, one more than
    // a signed 32-bit number can hold.
    for (std::size_t i = 0; i < 8; ++i)
        file.put<std::int32_t>(26210, i, 67108864);
    const std::string path = file.save(scratchPath("sparse.qub"));
    // Extends the file to the size the header claims without writing 2 GiB of audio. The read
    // below leaves out the peak pass, which would have to go through all of it.
    std::filesystem::resize_file(path, 42844 + (1ull << 31));

    const LegacyReadResult result = readLegacyQub(path);
    ASSERT_EQ(result.error, "");
    EXPECT_FALSE(result.qub->truncated);
    EXPECT_EQ(result.qub->samples[7].payloadOffset, 42844 + 7ull * (1 << 28));
}

TEST(LegacySet, LoadFailuresNameTheSample)
{
    LegacySetSpec set = mixedSet("Qub_v3.5", 400);
    // This refusal counts samples from 1, while the "load stopped at" messages count from 0, so
    // index 2 is named 3 here and index 1 is named 1 below.
    set.samples[2].audio.sampleRate = 48000;
    EXPECT_EQ(load(LegacyFile(set)).error, "mixed native sample rates in one qub are not supported (sample 3)");

    set = mixedSet("Qub_v3.5", 400);
    set.samples[1].audio = {};
    EXPECT_EQ(load(LegacyFile(set)).error, "load stopped at sample 1 of 4 (a zero-length payload?)");

    // Without the peak pass, nothing has looked at the damaged stream before the heads are read.
    LegacyFile damaged(mixedSet("Qub_v4.0"));
    std::fill_n(damaged.bytes.begin() + 47729, 4000, 0);
    const std::string path = damaged.save(scratchPath("damaged.qub"));
    const auto loaded = Instrument::fromLegacyQub(*readLegacyQub(path).qub, path, 44100);
    EXPECT_EQ(loaded.code, Instrument::LoadCode::HeadsIncomplete);
    EXPECT_THAT(loaded.error, testing::StartsWith("load stopped at sample 0 of 4: "));
}

TEST(LegacySet, SeeksAmongMoreFlacSamplesThanThereAreCursors)
{
    LegacySetSpec set{.magic = "Qub_v4.0"};
    // Each sample has its own length and so its own noise, so a cursor left on another sample
    // would return wrong audio.
    for (std::size_t i = 0; i < 11; ++i)
        set.samples.push_back({.audio = noiseAudio(30000 + i, 0.5f), .flac = true});
    const auto reader = load(LegacyFile(set)).instrument->activeSource();

    std::mt19937 random(1);
    for (int i = 0; i < 200; ++i) {
        // The start stays below 29000, so 1000 frames always fit into the shortest sample of
        // 30000. The fixed seed makes the sequence repeatable.
        const std::uint32_t sample = random() % 11, first = random() % 29000;
        const Signal whole = set.samples[sample].audio.toFloat();
        ASSERT_EQ(stream::readFrames(*reader, sample, first, 1000).channels[0],
                  Signal(whole.begin() + first, whole.begin() + first + 1000));
    }
}

TEST(LegacySet, MutatedFilesLoadOrGiveAReason)
{
    std::mt19937 random(7);
    int loads = 0, refusals = 0;
    for (const char* magic : {"Qub_v3.1", "Qub_v3.4", "Qub_v4.0"}) {
        const LegacyFile sound(mixedSet(magic, 60));
        std::vector<std::size_t> usedBytes;
        // The magic is left alone, and zero bytes are skipped so that the changes hit fields and
        // audio in use and not padding.
        for (std::size_t i = 8; i < sound.bytes.size(); ++i)
            if (sound.bytes[i] != 0)
                usedBytes.push_back(i);

        for (int round = 0; round < 300; ++round) {
            LegacyFile file = sound;
            // Odd rounds change only the first sixth of the used bytes, to favour the front of the
            // file, and even rounds change any of them. Every tenth round also cuts the file at a
            // random length.
            for (int i = 0; i < 3; ++i)
                file.bytes[usedBytes[random() % (usedBytes.size() / (round % 2 ? 6 : 1))]] =
                    static_cast<std::uint8_t>(random());
            if (round % 10 == 0)
                file.bytes.resize(random() % file.bytes.size());
            const LegacyReadResult result = read(file);
            // Exactly one of the two must be there: a set, or a reason for its absence.
            ASSERT_NE(result.qub.has_value(), !result.error.empty());
            ++(result.qub ? loads : refusals);
            if (!result.qub)
                continue;
            const auto loaded = Instrument::fromLegacyQub(*result.qub, scratchPath("set.qub"), 48000);
            ASSERT_EQ(loaded.instrument != nullptr, loaded.error.empty());
            // Conversion may refuse a set that was readable, but a model it does return has to be
            // valid.
            if (const auto converted = convertLegacyQub(*result.qub, scratchPath("set.qub"))) {
                ASSERT_TRUE(validateModel(converted->model));
            }
        }
    }
    // Guards the test itself: if nearly all files loaded, or nearly none, one of the two paths
    // would go untried.
    EXPECT_GT(loads, 100);
    EXPECT_GT(refusals, 100);
}

} // namespace
} // namespace bt6::test
