/*
 * Checks how the metadata records turn into CBOR and back, and which rules a whole model must
 * keep. The record tests decode short hex strings and compare either the re-encoded bytes or the
 * error text. The validation test needs no bytes: it takes the valid model of
 * SampleSet::everything, breaks one rule in a copy and expects the matching message from
 * validateModel.
 */
#include "format/SampleSet.h"

#include <gtest/gtest.h>

using namespace bt6::fmt;
using namespace bt6::test;

TEST(SetModel, UnknownKeysReturnInPlaceAndRetiredOrEmptyOnesGo)
{
    // Key 8 is empty, the layer has retired key 6 and unknown key 7, key 12 is unknown, key 26 is zero.
    const Mtad mtad =
        valueOf(decodeMtad(hex("a7 01 01 08 80 09 81 a3 01 02 06 61 78 07 20 0c 81 f4 17 05 1818 00 181a 00")));
    // Key 24 is zero too, yet it is written back because it is a required key. Unknown keys 7 and
    // 12 keep their place in ascending order, and the map counts shrink from 7 to 5 and from 3 to
    // 2.
    EXPECT_EQ(mtad.next_uid, 5u);
    EXPECT_EQ(encodeMtad(mtad), hex("a5 01 01 09 81 a2 01 02 07 20 0c 81 f4 17 05 1818 00"));

    const auto samples = valueOf(decodeSmpl(hex("81 a6 01 07 07 00 10 00 13 08 181a 83 05 00 09 181b 02")));
    // Zeros under keys 7 and 16 are dropped, but the zero inside the array of key 26 stays, since
    // dropping it would move 9 to another position.
    EXPECT_EQ(samples.at(0).roomPartners(), (RoomPartners{5, 0, 9}));
    EXPECT_EQ(encodeSmpl(samples), hex("81 a4 01 07 13 08 181a 83 05 00 09 181b 02"));

    // An empty map comes back with four keys, each zero, so these are written whatever their
    // value. LGCY likewise writes keys 1 and 2 as empty byte strings.
    EXPECT_EQ(valueOf(encodeSumm(valueOf(decodeSumm(hex("a0"))))), hex("a4 01 00 08 00 0d 00 0e 00"));
    EXPECT_EQ(encodeLgcy(valueOf(decodeLgcy(hex("a1 09 00")))), hex("a3 01 40 02 40 09 00"));
}

TEST(SetModel, MalformedRecordsSayWhatIsWrong)
{
    // Errors inside a field come before missing required keys: "a1 03 41 00" lacks keys 1, 23 and
    // 24 but reports the byte string found where text belongs. In the last PEAK case 4 points give
    // a stride of 8 bytes, and a single byte follows the 8-byte head.
    const std::pair<std::string, const char*> cases[] = {
        {outcomeOf(decodeMtad(hex("a2 01 01 17 01"))),
         "ModelInvalid: MTAD missing a required key (1 spec_version, 23 next_uid, 24 head_bytes)"},
        {outcomeOf(decodeMtad(hex("a1 03 41 00"))), "CborType: expected text string"},
        {outcomeOf(decodeMtad(hex("a1 09 81 a0"))), "ModelInvalid: layer entry missing id (key 1)"},
        {outcomeOf(decodeMtad(hex("a1 0b 81 a1 02 00"))), "CborType: expected float"},
        {outcomeOf(decodeMtad(hex("a1 14 a1 02 41 00"))),
         "ModelInvalid: legacy orig_file_hash must be 16 bytes (got 1)"},
        {outcomeOf(decodeSmpl(hex("81 a0"))), "ModelInvalid: SMPL entry missing uid (key 1)"},
        {outcomeOf(decodeSmpl(hex("81 a1 01 07"))), "ModelInvalid: SMPL entry uid 7 missing audi_uid (key 19)"},
        {outcomeOf(decodeSumm(hex("a1 02 81 81 03"))),
         "ModelInvalid: SUMM band_histogram entries must be [id,count] pairs"},
        {outcomeOf(decodeSumm(hex("a1 0c 40"))), "ModelInvalid: SUMM thumbnail must be exactly 256 bytes; got 0"},
        {outcomeOf(decodePeak(hex("504b5631 0400 00"))), "ModelInvalid: PEAK payload shorter than 8 bytes"},
        {outcomeOf(decodePeak(hex("504b5631 0000 0100"))), "ModelInvalid: PEAK points_per_sample is 0"},
        {outcomeOf(decodePeak(hex("504b5631 0400 0000 00"))),
         "ModelInvalid: PEAK body 1 bytes is not a multiple of the per-sample stride 8"},
    };
    for (const auto& [outcome, expected] : cases)
        EXPECT_EQ(outcome, expected);
}

TEST(SetModel, MeasurementMarkerIsVersionAndRowCount)
{
    Summ summary;
    // A summary without the marker is not an error and gives no value.
    EXPECT_EQ(valueOf(readMeasurementMarker(summary)), std::nullopt);
    EXPECT_EQ(encodeMeasurementMarker(1024), hex("82 01 190400"));
    setExtra(summary.extras, measurementMarkerKey, encodeMeasurementMarker(1024));
    EXPECT_EQ(valueOf(readMeasurementMarker(summary)), 1024u);

    // In order: no rows, 1025 rows where 1024 still passes, version 2, a third element, and a map
    // instead of an array. Each one takes the place of the marker stored before it under the same
    // key.
    for (const char* malformed : {"82 01 00", "82 01 190401", "82 02 05", "83 01 05 00", "a1 01 05"}) {
        setExtra(summary.extras, measurementMarkerKey, hex(malformed));
        EXPECT_EQ(outcomeOf(readMeasurementMarker(summary)), "ModelInvalid: E8247") << malformed;
    }
}

TEST(SetModel, ValidationFindsEveryBrokenRule)
{
    // Sample uid 1 has 600 frames and next_uid is 9. The playback end is exclusive, so 600 passes
    // and 601 fails, while a start of 600 leaves nothing to play. With next_uid 0 every sample uid
    // would be too high as well, but the message must name next_uid itself.
    const std::pair<void (*)(Qub6Model&), const char*> cases[] = {
        {[](Qub6Model& m) { m.samples[0].playback_end = 600; }, "ok"},
        {[](Qub6Model& m) { m.mtad.next_uid = 0; }, "UidLaw: MTAD next_uid must be >= 1"},
        {[](Qub6Model& m) { m.mtad.hash_scheme = 5; },
         "Unsupported: MTAD hash_scheme 5 unsupported until M7c (0 = unkeyed BLAKE2b-128)"},
        {[](Qub6Model& m) { m.samples[1].uid = 0; }, "UidLaw: sample uid 0 is reserved for singleton chunks"},
        {[](Qub6Model& m) { m.samples[1].uid = 9; },
         "UidLaw: sample uid 9 >= MTAD.next_uid 9 (uids are allocated monotonically, never reused)"},
        {[](Qub6Model& m) { m.samples[1].uid = 1; }, "ModelInvalid: duplicate sample uid 1"},
        {[](Qub6Model& m) { m.samples[1].audt_uid = 9; }, "UidLaw: audt_uid 9 >= MTAD.next_uid 9"},
        {[](Qub6Model& m) { m.samples[0].head_frames = 601; },
         "ModelInvalid: sample uid 1: head_frames 601 > frames 600"},
        {[](Qub6Model& m) { m.samples[0].playback_start = 600; },
         "ModelInvalid: sample uid 1: invalid playback bounds"},
        {[](Qub6Model& m) { m.samples[0].playback_end = 601; }, "ModelInvalid: sample uid 1: invalid playback bounds"},
        {[](Qub6Model& m) { m.summ.sample_count = 2; },
         "ModelInvalid: SUMM sample_count 2 disagrees with the SMPL row count 3"},
        {[](Qub6Model& m) { m.peaks.resize(16); }, "ModelInvalid: PEAK holds 2 rows but SMPL holds 3 samples"},
        {[](Qub6Model& m) { m.extra_chunks[1].flags = criticalChunkFlag; },
         "UnknownCriticalChunk: unknown chunk 'zzzz' has CRITICAL set"},
        {[](Qub6Model& m) { m.extra_chunks[0].length = 4; },
         "ModelInvalid: preserved chunk 'DESC' header length disagrees with its payload bytes"},
    };
    const Qub6Model valid = SampleSet::everything().model;
    for (const auto& [edit, outcome] : cases) {
        // Each edit works on a fresh copy, so no case inherits the damage of the one before.
        Qub6Model model = valid;
        edit(model);
        EXPECT_EQ(outcomeOf(validateModel(model)), outcome);
    }
}
