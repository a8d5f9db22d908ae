#include "format/Qub6Head.h"
#include "format/SampleSet.h"
#include "format/head/Phdm.h"
#include "support/sets/TestPublisher.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace bt6::fmt;
using namespace bt6::lib;
using namespace bt6::test;

namespace {

/// Reads a descriptor as its class, its number of sample blocks and its first feature. Class 255 is malformed.
struct ThreeByteDescriptors final : DescriptorInterpreter {
    std::optional<DescriptorOutline> extractDescriptor(ByteSpan packed) const override
    {
        if (packed[0] == 255)
            return std::nullopt;
        return DescriptorOutline{packed[0], {static_cast<double>(packed[2])}, packed[1]};
    }
    PlanePoint projectClassFeatures(const FeatureVector& features, DrumType) const override
    {
        return {features[0], -1};
    }
    std::uint32_t characterBits(const FeatureVector&, DrumType type) const override
    {
        return 1u << static_cast<int>(type);
    }
} const interpreter;

const Bytes hiHatDescriptor = hex("04 01 2a 00 00000000 00000000 78563412");

/// Articulation 3 is measured; 5 is not.
SampleSet measuredSet()
{
    SampleSet set = SampleSet::everything();
    set.model.mtad.drum_type = "hh";
    set.model.summ.articulation_histogram = {{3, 2}, {4, 0}, {5, 1}};
    setExtra(set.model.summ.extras, measurementMarkerKey, encodeMeasurementMarker(2));
    set.addExtraChunk("PRVW", {}, true);
    const PhdmRow rows[] = {{5, 2, {}, {}}, {3, measuredRowKind, {1}, hiHatDescriptor}};
    set.addExtraChunk("PHDM", valueOf(encodePhdm(rows)), true);
    return set;
}

} // namespace

TEST(Qub6Head, DescribesAPlainSetWithOneRead)
{
    SampleSet set = SampleSet::everything(30000);
    const SummaryFeatures features{2, {0.25, -3.0}};
    setExtra(set.model.summ.extras, summaryValuePairKey, encodeSummaryPair({HUGE_VAL, 1}));
    setExtra(set.model.summ.extras, summaryFeaturesKey, encodeSummaryFeatures(features));
    setExtra(set.model.summ.extras, summaryMapPointKey, hex("a2 01 f93e00 02 f9c400"));

    Qub6HeadIo tally;
    const AudioMeasurement head = valueOf(readQub6Head(set.write(), &tally));
    EXPECT_EQ(std::pair(tally.reads, tally.bytes), std::pair(1u, headRangeBytes));
    EXPECT_EQ(head.mtad.name, "Ébène");
    EXPECT_EQ(head.summary.total_frames, 90000u);
    EXPECT_EQ(head.summaryKey9, std::nullopt);
    EXPECT_EQ(head.summaryKey10, features);
    EXPECT_EQ(head.summaryKey11, (PlanePoint{1.5, -4.0}));
    EXPECT_EQ(head.provenance.badge, "USER");

    set.model.mtad.aux_text_7 = std::string(65100, 'x');
    tally = {};
    EXPECT_EQ(valueOf(readQub6Head(set.write(), &tally)).summary, head.summary);
    EXPECT_EQ(tally.reads, 2u);

    set.model.summ = {};
    EXPECT_FALSE(valueOf(readQub6Head(set.write())).hasSummary);
}

TEST(Qub6Head, RefusesADamagedHead)
{
    const std::string path = SampleSet::everything().write();
    const Bytes intact = readFile(path);
    const std::pair<std::size_t, std::string> cases[] = {
        {0, "BadMagic: '" + path + "' is not a qub 6 file"},
        {8, "BadSuperblockCrc: superblock crc32c fails"},
        {64, "ModelInvalid: first chunk is LTAD, not MTAD"},
        {74, "MtadTooLarge: chunk 'MTAD' declares a "},
        {100, "ChunkCrcMismatch: MTAD crc32c fails"},
        {SetImage::load(path).entries()[1].payloadOffset(), "ChunkCrcMismatch: SUMM crc32c fails"},
    };
    for (const auto& [offset, outcome] : cases) {
        Bytes bytes = intact;
        bytes[offset] ^= 1;
        EXPECT_THAT(outcomeOf(readQub6Head(writeFile(path, bytes))), testing::StartsWith(outcome));
    }
}

TEST(Qub6Head, ReadsTheMeasurementsThatTheSummaryDeclares)
{
    const std::string path = measuredSet().write();
    Qub6HeadIo tally;
    const AudioMeasurement head = valueOf(readQub6Head(path, &tally, &interpreter));
    EXPECT_EQ(tally.reads, 3u);
    EXPECT_EQ(head.previewCount, 1);

    const Bytes file = readFile(path);
    const auto offset = static_cast<std::uint64_t>(std::ranges::search(file, hiHatDescriptor).begin() - file.begin());
    const ArticulationMeasurement unmeasured{.id = 5, .name = "Articulation 5", .kind = 2};
    const ArticulationMeasurement measured{3, "Default", true, 0, {42.0}, 42.0, -1.0, 0b100, offset, 16, 0x12345678};
    EXPECT_THAT(head.articulations, testing::ElementsAre(unmeasured, measured));
    EXPECT_EQ(valueOf(readQub6Head(path)).articulations.at(1).featureOffset, offset);
}

TEST(Qub6Head, BrokenMeasurementsFailAnUnsignedSetAndMarkASignedOne)
{
    const std::pair<void (*)(Qub6Model&), const char*> cases[] = {
        {[](Qub6Model& m) { m.extra_chunks.back().uid = 1; }, "E8270"},
        {[](Qub6Model& m) { m.extra_chunks.pop_back(); }, "E8271"},
        {[](Qub6Model& m) { setExtra(m.summ.extras, measurementMarkerKey, encodeMeasurementMarker(3)); }, "E8272"},
        {[](Qub6Model& m) { m.summ.articulation_histogram[1].count = 1; }, "E8273"},
        {[](Qub6Model& m) { m.mtad.drum_type = "tom"; }, "E8274"},
    };
    const TestPublisher publisher;
    for (const auto& [edit, message] : cases) {
        SampleSet set = measuredSet();
        edit(set.model);
        const std::string path = set.write();
        EXPECT_EQ(readQub6Head(path, nullptr, &interpreter).error().message, message);
        publisher.sign(path);
        EXPECT_EQ(valueOf(readQub6Head(path, nullptr, &interpreter)).provenance.error.message, message);
    }
}

TEST(Qub6Head, VerifiesTheMeasurementChunkAgainstTheDirectory)
{
    const std::string path = measuredSet().write();
    SetImage image = SetImage::load(path);
    const DirEntry entry = image.entries().back();
    Bytes bytes = readFile(path);

    bytes[entry.payloadOffset() + 20] ^= 1;
    EXPECT_EQ(outcomeOf(readQub6Head(writeFile(path, bytes))),
              "ChunkCrcMismatch: ancillary metadata checksum mismatch");
    bytes[entry.offset + 16] ^= 1;
    EXPECT_EQ(outcomeOf(readQub6Head(writeFile(path, bytes))),
              "ChunkHeaderDirMismatch: ancillary metadata differs from directory");
    image.chunks.back().flags = criticalChunkFlag;
    EXPECT_EQ(outcomeOf(readQub6Head(image.save(path))), "ModelInvalid: metadata range is not plaintext ancillary");
}

TEST(MeasurementTable, EveryRuleHasItsNumber)
{
    const Bytes table = hex("4254414d 01000000 02000000"
                            "0300000000000000 00 01 0000 10000000 0700000000000000 0000000000000000"
                            "04 01 2a 00 00000000 00000000 78563412"
                            "0500000000000000 02 00 0000 00000000 0000000000000000 0000000000000000");
    const PhdmRow measured{3, measuredRowKind, {7}, hiHatDescriptor};
    EXPECT_EQ(valueOf(encodePhdm(std::array{measured, PhdmRow{5, 2}}, &interpreter)), table);

    const std::tuple<std::size_t, std::uint8_t, const char*> damages[] = {
        {4, 2, "E8235"},  {8, 3, "E8236"},  {24, 17, "E8237"}, {60, 3, "E8238"}, {20, 4, "E8238"},   {28, 0, "E8239"},
        {36, 1, "E8240"}, {25, 1, "E8241"}, {68, 0, "E8242"},  {45, 2, "E8243"}, {44, 255, "E8244"}, {8, 1, "E8246"}};
    for (const auto& [offset, value, message] : damages) {
        Bytes damaged = table;
        damaged[offset] = value;
        EXPECT_EQ(decodePhdm(damaged, &interpreter).error().message, message);
    }

    const std::pair<std::vector<PhdmRow>, const char*> plans[] = {
        {{}, "ModelInvalid: E8230"},
        {{measured, measured}, "ModelInvalid: E8231"},
        {{{1, 2, {}, hiHatDescriptor}}, "ModelInvalid: E8232"},
        {{{1, 0, {}, Bytes(61441)}}, "ModelInvalid: E8233"},
        {{{1, 0, {}, Bytes(61440)}}, "ok"},
        {{{1, 0, {7, 7}, hiHatDescriptor}}, "UidLaw: E8239"},
        {{{1, 1, {7}, {}}}, "ModelInvalid: E8245"},
    };
    for (const auto& [rows, outcome] : plans)
        EXPECT_EQ(outcomeOf(encodePhdm(rows, &interpreter)), outcome);
}
