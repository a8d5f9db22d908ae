/*
 * Writes both maps, their coverage and the fingerprint as one flat payload, and reads it back. The
 * fields carry no names or offsets, so `writeMapPayload` and `MapReader::read` have to go through
 * the same sections in the same order. `MapReader` moves one cursor through the bytes and stops at
 * the first structural error. Doubts about the content of kit additions and onset entries are only
 * noted on the way and reported once the end of the payload has proved intact.
 */
#include "map/format/MapBlock.h"
#include "map/format/MapRecords.h"
#include "state/block/PayloadReader.h"

#include <set>

namespace bt6::map {
namespace {

using fmt::ReadStatus;
using state::PayloadWriter;

constexpr std::uint32_t magic = fmt::fourCc("BTMP");
constexpr std::uint32_t endSentinel = fmt::fourCc("BTME");
// The reader accepts this major alone and skips the minor, so a change that moves or resizes a
// field needs a new major.
constexpr std::uint16_t majorVersion = 17;
constexpr std::uint16_t minorVersion = 2;
// An `i64` position and an `i32` index, as `writeOnsetMemory` writes them.
constexpr std::size_t onsetEntryBytes = 12;

/// A threshold of exactly -50 dB, like one of 0, was never chosen by the user.
constexpr float placeholderThreshold = 0.0031623f;

/// The numbers by which errors name a part of the payload.
enum class Section {
    TrackHits = 8300,
    TrackEdits = 8301,
    Profile = 8302,
    TrackCoverage = 8303,
    Fingerprint = 8304,
    OnsetMemory = 8306,
    KitAdditions = 8307,
    OnsetEntry = 8308,
    KitHead = 8309,
    KitHits = 8310,
    KitEdits = 8311,
    KitCoverage = 8312,
};

// For example, kit hits that are cut short give the code `truncated` with the text "E8310".
ReadStatus errorIn(Section section, fmt::ReadCode code = readCode::truncated)
{
    return makeReadError(code, "E" + std::to_string(static_cast<int>(section)));
}

// The writer filters by this test and the reader checks by it, so that a map's own entries are
// accepted when it is loaded again. If one side changes alone, saved maps may be refused.
bool isOnsetEntry(std::int64_t position, int index) noexcept
{
    return position >= 0 && position != unknownLength && isOnsetIndex(index);
}

void writeHitsAndEdits(PayloadWriter& out, const HitMap& map)
{
    // A lane's number is given by its place alone, so a lane without hits still has to write its
    // count of 0.
    for (const auto& lane : map.lanes)
        for (const Hit& hit : out.counted<std::uint32_t>(lane.hits))
            writeHit(out, hit);
    for (const HitEdit& edit : out.counted<std::uint32_t>(map.edits))
        writeEdit(out, edit);
}

void writeCoverageLanes(PayloadWriter& out, const CoverageLanes& lanes)
{
    for (const auto& spans : lanes)
        for (const auto& span : out.counted<std::uint32_t>(spans))
            writeSpan(out, span);
}

void writeOnsetMemory(PayloadWriter& out, const HitMap& map)
{
    for (const auto& lane : map.lanes) {
        std::vector<std::pair<std::int64_t, int>> entries(lane.onsetMemory.begin(), lane.onsetMemory.end());
        // Bad entries go before the count is written, so that count and entries agree. A single
        // one left in would make the reader refuse the whole payload.
        std::erase_if(entries, [](const auto& entry) { return !isOnsetEntry(entry.first, entry.second); });
        for (const auto& [position, index] : out.counted<std::uint32_t>(entries)) {
            out.i64(position);
            out.i32(index);
        }
    }
}

/// Every query bisects, so the order of the file is not trusted.
void putInOrder(std::vector<Hit>& hits, int lane)
{
    // The sort is stable, so of several hits at one position the first in the file survives.
    // Positions 500, 300, 500 become 300, 500, and the later 500 is dropped.
    std::ranges::stable_sort(hits, {}, &Hit::position);
    hits.erase(std::ranges::unique(hits, {}, &Hit::position).begin(), hits.end());
    // The list a hit was read from decides its lane, whatever its own lane byte says.
    for (Hit& hit : hits)
        hit.lane = static_cast<std::uint8_t>(lane);
}

// Looks only at edits of kind `Add`; others pass. Their ids have to be unique, not 0 and below
// `nextEditId`, so that an id handed out later cannot collide. With `nextEditId` 5, the ids 2 and
// 4 pass, while a 5 or a second 2 fails. A NaN amount fails too, since its comparisons are false.
bool areAdditionsValid(const std::vector<StoredEdit>& edits, std::uint32_t nextEditId)
{
    std::set<std::uint32_t> ids;
    return nextEditId != 0 && std::ranges::all_of(edits, [&](const StoredEdit& stored) {
               const HitEdit& edit = stored.edit;
               return edit.kind != HitEditKind::Add ||
                      (stored.wellFormed && edit.id != 0 && edit.id < nextEditId && ids.insert(edit.id).second &&
                       core::isLane(edit.lane) && edit.position >= 0 && edit.value >= 0 && edit.amount >= 0.0f &&
                       edit.amount <= 1.0f);
           });
}

class MapReader {
public:
    explicit MapReader(fmt::ByteSpan payload) noexcept : in(payload) {}

    ReadStatus read(MapState& state)
    {
        BT6_TRY_READ(readVersion());
        BT6_TRY_READ(readTrackMap(state.trackMap));
        BT6_TRY_READ(readCoverageLanes(state.trackCoverage, Section::TrackCoverage));
        BT6_TRY_READ(readFingerprint(state.fingerprint));
        // The kit map takes its rate, seed and length from the track map, which must have been
        // read by now.
        BT6_TRY_READ(readKitMap(state.kitMap, state.trackMap));
        BT6_TRY_READ(readOnsetMemory(state.trackMap));
        BT6_TRY_READ(readOnsetMemory(state.kitMap));
        BT6_TRY_READ(readCoverageLanes(state.kitCoverage, Section::KitCoverage));
        return readEnd();
    }

private:
    /// A count and that many records. The count is believed only as far as the bytes go.
    template <typename Record>
    ReadStatus readList(std::vector<Record>& records, std::size_t recordBytes, Section section, auto readRecord)
    {
        const auto count = in.u32();
        // Checked before `resize`, so a damaged count cannot cause a huge allocation. With 120
        // bytes left and records of 50, 120 / 50 = 2, and a count of 3 is refused. This relies on
        // `recordBytes` being exactly what `readRecord` consumes.
        if (!in.ok() || count > in.remaining() / recordBytes)
            return errorIn(section);
        records.resize(count);
        for (auto& record : records)
            record = readRecord(in);
        return {};
    }

    ReadStatus readVersion()
    {
        // The cursor is asked first, so that a payload of fewer than four bytes counts as
        // truncated and not as one with the wrong magic.
        if (const auto found = in.u32(); !in.ok())
            return makeReadError(readCode::truncated, "payload shorter than its magic");
        else if (found != magic)
            return makeReadError(readCode::wrongMagic, "payload magic is not BTMP");

        const auto major = in.u16();
        in.skip(sizeof minorVersion);
        if (!in.ok())
            return makeReadError(readCode::truncated, "truncated in the version fields");
        if (major != majorVersion)
            return makeReadError(readCode::unsupportedMajor, "major " + std::to_string(major) + " (reader supports " +
                                                                 std::to_string(majorVersion) + ")");
        return {};
    }

    ReadStatus readTrackMap(HitMap& map)
    {
        map.rate = in.i32();
        map.seed = in.i64();
        map.passOption = in.i32();
        map.nextEditId = in.u32();
        map.timelineLength = in.i64();
        for (bool& enabled : map.laneEnabled)
            enabled = in.u8() != 0;
        if (!in.ok())
            return makeReadError(readCode::truncated, "truncated in the map header");

        // `readHitEdits` needs a list to fill. Only `readKitMap` looks at it afterwards, to check
        // the additions.
        std::vector<StoredEdit> edits;
        BT6_TRY_READ(readHitLanes(map, Section::TrackHits));
        BT6_TRY_READ(readHitEdits(map, Section::TrackEdits, edits));
        return readProfile(map.profile());
    }

    ReadStatus readKitMap(HitMap& map, const HitMap& trackMap)
    {
        // The payload stores these three once, in the track map's header. The kit map's own header
        // is just the two fields that follow.
        map.rate = trackMap.rate;
        map.seed = trackMap.seed;
        map.timelineLength = trackMap.timelineLength;
        map.passOption = in.i32();
        map.nextEditId = in.u32();
        if (!in.ok())
            return errorIn(Section::KitHead);

        std::vector<StoredEdit> edits;
        BT6_TRY_READ(readHitLanes(map, Section::KitHits));
        BT6_TRY_READ(readHitEdits(map, Section::KitEdits, edits));
        // Noted here and not returned, so that `readEnd` can report a damaged frame first.
        kitAdditionsValid = areAdditionsValid(edits, map.nextEditId);
        return {};
    }

    ReadStatus readHitLanes(HitMap& map, Section section)
    {
        for (int lane = 0; lane < core::laneCount; ++lane) {
            BT6_TRY_READ(readList(map.lanes[lane].hits, hitRecordBytes, section, readHit));
            putInOrder(map.lanes[lane].hits, lane);
        }
        return {};
    }

    ReadStatus readHitEdits(HitMap& map, Section section, std::vector<StoredEdit>& edits)
    {
        BT6_TRY_READ(readList(edits, editRecordBytes, section, readEdit));
        for (const auto& stored : edits) {
            // `readEdit` casts the byte to a kind without a check, so this is where unknown kinds
            // are stopped. `RemoveExact` must remain the highest kind, or this bound has to move
            // with it.
            if (stored.edit.kind > HitEditKind::RemoveExact)
                return makeReadError(readCode::invalidContent, "unknown hit edit kind");
            map.edits.push_back(stored.edit);
        }
        return {};
    }

    ReadStatus readProfile(engine::EnvelopeSettings& profile)
    {
        profile.threshold = in.f32();
        profile.minGapMs = in.f32();
        profile.auxLevel = in.f32();
        profile.threshold2 = in.f32();
        profile.sanitize();
        // The comparison is exact: a threshold near the placeholder, such as 0.0032, is not
        // replaced here.
        if (profile.threshold == placeholderThreshold || profile.threshold == 0.0f)
            profile.threshold = dsp::defaultThreshold;
        return in.ok() ? ReadStatus() : errorIn(Section::Profile);
    }

    ReadStatus readCoverageLanes(CoverageLanes& lanes, Section section)
    {
        for (auto& spans : lanes)
            BT6_TRY_READ(readList(spans, spanRecordBytes, section, readSpan));
        return {};
    }

    ReadStatus readFingerprint(SignalFingerprint& fingerprint)
    {
        // These two reads need no check of their own, because `readList` asks the cursor before it
        // believes the count.
        fingerprint.blockSize = in.u32();
        fingerprint.origin = in.i64();
        return readList(fingerprint.blocks, sizeof(std::uint32_t), Section::Fingerprint,
                        [](fmt::ByteCursor& cursor) { return cursor.u32(); });
    }

    ReadStatus readOnsetMemory(HitMap& map)
    {
        using Entry = std::pair<std::int64_t, int>;
        for (auto& lane : map.lanes) {
            std::vector<Entry> entries;
            BT6_TRY_READ(readList(entries, onsetEntryBytes, Section::OnsetMemory, [](fmt::ByteCursor& cursor) {
                // Braces evaluate their elements from left to right, so the position is read
                // before the index. As arguments in parentheses the two reads could happen in
                // either order.
                return Entry{cursor.i64(), cursor.i32()};
            }));
            auto previous = noPosition;
            for (const auto& [position, index] : entries) {
                // Positions must rise strictly, so a repeated one counts as damage: 100, 250, 250
                // clears the flag at the third entry. The flag can only fall, and a later good
                // entry does not restore it.
                onsetEntriesValid &= position > previous && isOnsetEntry(position, index);
                // The end is the right hint while positions rise. For an entry out of order it is
                // merely a slower insertion, and the flag has already condemned the payload.
                lane.onsetMemory.emplace_hint(lane.onsetMemory.end(), position, index);
                previous = position;
            }
        }
        return {};
    }

    /// Damage to the frame is reported before bad content, which it may well have caused.
    ReadStatus readEnd()
    {
        if (in.u32() != endSentinel)
            return makeReadError(readCode::truncated, "payload end sentinel missing (truncated or corrupt)");
        // A chunk's payload length is a multiple of 16, so the content may be followed by padding.
        // Content of 100 bytes in a payload of 112 leaves 12, which pass; 16 or more cannot be
        // padding.
        if (in.remaining() >= state::chunkAlignment)
            return makeReadError(readCode::inconsistentLength, "trailing bytes after the payload");
        if (!kitAdditionsValid)
            return errorIn(Section::KitAdditions, readCode::invalidContent);
        return onsetEntriesValid ? ReadStatus() : errorIn(Section::OnsetEntry, readCode::invalidContent);
    }

    fmt::ByteCursor in;
    // Both flags start true and are cleared while reading; `readEnd` turns them into errors.
    bool kitAdditionsValid = true;
    bool onsetEntriesValid = true;
};

} // namespace

fmt::Bytes writeMapPayload(const HitMap& trackMap, const CoverageLanes& trackCoverage,
                           const SignalFingerprint& fingerprint, const HitMap& kitMap, const CoverageLanes& kitCoverage)
{
    PayloadWriter out;
    out.u32(magic);
    out.version(minorVersion, majorVersion);

    out.i32(trackMap.rate);
    out.i64(trackMap.seed);
    out.i32(trackMap.passOption);
    out.u32(trackMap.nextEditId);
    out.i64(trackMap.timelineLength);
    for (const bool enabled : trackMap.laneEnabled)
        out.flag(enabled);
    writeHitsAndEdits(out, trackMap);
    // `readProfile` reads these four in this order. The kit map's counterparts are not written.
    for (const float value : {trackMap.threshold, trackMap.minGapMs, trackMap.auxLevel, trackMap.threshold2})
        out.f32(value);
    writeCoverageLanes(out, trackCoverage);

    out.u32(fingerprint.blockSize);
    out.i64(fingerprint.origin);
    for (const auto signature : out.counted<std::uint32_t>(fingerprint.blocks))
        out.u32(signature);

    out.i32(kitMap.passOption);
    out.u32(kitMap.nextEditId);
    writeHitsAndEdits(out, kitMap);
    // Both onset memories come after the hits and edits of both maps, not beside the lanes that
    // they belong to.
    writeOnsetMemory(out, trackMap);
    writeOnsetMemory(out, kitMap);
    writeCoverageLanes(out, kitCoverage);
    out.u32(endSentinel);
    return {out.payload().begin(), out.payload().end()};
}

ReadStatus readMapPayload(fmt::ByteSpan payload, MapState& state)
{
    // A fresh state, moved over only on success, keeps `state` whole when reading fails. It also
    // matters because `readHitEdits` appends: edits already in `state` would otherwise be kept
    // beside those of the payload.
    MapState read;
    BT6_TRY_READ(MapReader(payload).read(read));
    state = std::move(read);
    return {};
}

} // namespace bt6::map
