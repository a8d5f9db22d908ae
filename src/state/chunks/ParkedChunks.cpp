/*
 * Stores stack data apart from the live state in three chunks: paths, parameter values, and stacks
 * with their routing. The last two begin with masks that say which records follow, then hold those
 * records in ascending order, lanes before the shared one. Nothing in a record names its kind or
 * its lane, so the order of the calls in writer and reader is the format. Headers are checked
 * before the target is reset; after that, records are filled in place and a failure ends the read.
 */
#include "state/chunks/Chunks.h"
#include "state/chunks/LayerFields.h"
#include "state/chunks/StackBody.h"

namespace bt6::state {
namespace {

using params::ArticulationRecord;
using params::LaneParamRecord;
using params::LaneStackRecord;

// With six lanes this is 63, the bits 0 to 5.
constexpr std::uint8_t allLanesMask = (1 << core::laneCount) - 1;
constexpr std::size_t minValueBytes = 7;
constexpr std::size_t maxValues = 0xFFFF;

/// The room-mix mode travels among the values, under a suffix that no parameter can have.
constexpr const char* roomMixSuffix = "@roomMixMode";

// Records are optional: a mask with one bit for each says which of them follow.
void writeMask(PayloadWriter& out, const auto& records)
{
    unsigned mask = 0;
    for (std::size_t index = 0; index < records.size(); ++index)
        mask |= unsigned{records[index].present} << index;
    out.u8(static_cast<std::uint8_t>(mask));
}

void writePresent(PayloadWriter& out, const auto& records, auto write)
{
    for (const auto& record : records)
        if (record.present)
            write(out, record);
}

// Sets the present mark of each record from its bit, clearing it where the bit is 0, and reads
// just the marked ones. A mask of 5 therefore reads records 0 and 2, in the order in which
// writePresent wrote them.
fmt::ReadStatus readPresent(PayloadReader& in, unsigned mask, auto&& records, auto read)
{
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].present = (mask >> index & 1) != 0;
        if (records[index].present)
            BT6_TRY_READ(read(in, records[index]));
    }
    return {};
}

void writeValues(PayloadWriter& out, const params::SuffixValues& values)
{
    for (const auto& [suffix, value] : out.counted<std::uint16_t>(values)) {
        out.string(suffix);
        out.f32(value);
    }
}

fmt::ReadStatus readValues(PayloadReader& in, std::size_t count, params::SuffixValues& values)
{
    // Counts by the size of the list, so the list must be empty on entry. Stopping at the first
    // failed read keeps a large count from adding entries long after the payload has ended.
    while (values.size() < count && in.ok())
        values.push_back({in.string(), in.f32()});
    return in.ok() ? fmt::ReadStatus() : in.truncated("suffix");
}

void writeStackParamRecord(PayloadWriter& out, const LaneParamRecord& record)
{
    auto values = record.values;
    if (record.roomMixMode) {
        // Makes room for the mode within the 16-bit count: a full list of 65535 values is cut to
        // 65534 before the mode is added.
        values.resize(std::min(values.size(), maxValues - 1));
        values.push_back({roomMixSuffix, static_cast<float>(*record.roomMixMode)});
    }
    writeValues(out, values);
    out.i32(record.irSelection.index);
    out.string(record.irSelection.name);
    out.string(record.morphPath);
}

fmt::ReadStatus readStackParamRecord(PayloadReader& in, LaneParamRecord& record)
{
    const auto count = in.u16();
    if (!in.ok())
        return in.truncated("value count");
    // Read into a local list first, because the room-mix entry has to be taken out before the rest
    // reaches the record.
    params::SuffixValues values;
    BT6_TRY_READ(readValues(in, count, values));

    for (auto& entry : values) {
        if (entry.suffix != roomMixSuffix)
            record.values.push_back(std::move(entry));
        else if (entry.value == 0.0f || entry.value == 1.0f || entry.value == 2.0f)
            record.roomMixMode = static_cast<RoomMixMode>(entry.value);
        else
            record.roomMixMode.reset();
    }

    record.irSelection.index = in.i32();
    if (!in.ok())
        return in.truncated("record");
    BT6_TRY_READ(in.readString(record.irSelection.name, "IR path"));
    return in.readString(record.morphPath, "morph path");
}

void writeStoredStack(PayloadWriter& out, const LaneStackRecord& stack)
{
    // A pointer and a count of 1 pass the single stack as a list of one, so the body code of the
    // six-lane chunk serves here too.
    writeStackBody(out, {&stack.slots, 1});
    for (const auto& row : out.counted<std::uint16_t>(stack.phaseRows, core::stackSlotCount)) {
        out.u8(row.slot);
        out.u32(row.identityHash);
        out.flag(row.inverted);
    }
}

fmt::ReadStatus readStoredStack(PayloadReader& in, std::uint16_t layout, LaneStackRecord& stack)
{
    BT6_TRY_READ(readStackBody(in, layout, {&stack.slots, 1}));

    const auto count = in.u16();
    if (!in.ok())
        return in.truncated("phase count");
    // Checked before the resize; a stack has at most one phase row for each slot.
    if (count > core::stackSlotCount)
        return in.outOfBounds("phase count out of range");

    stack.phaseRows.resize(count);
    for (auto& row : stack.phaseRows) {
        row.slot = in.u8();
        row.identityHash = in.u32();
        const auto inverted = in.u8();
        row.inverted = inverted != 0;
        // Tested in each row ahead of the range check, so missing bytes are not mistaken for a bad
        // slot.
        if (!in.ok())
            return in.truncated("phase record");
        if (row.slot >= core::stackSlotCount || inverted > 1)
            return in.outOfBounds("phase record out of range");
    }
    return {};
}

void writeStackRoutingSettings(PayloadWriter& out, const ArticulationRecord& record)
{
    writeValues(out, record.values);
    writeRoutingZones(out, record.routing);
    out.bytes(record.routing.ladderOrder);
}

fmt::ReadStatus readStackRoutingSettings(PayloadReader& in, ArticulationRecord& record)
{
    const auto count = in.u16();
    if (!in.ok())
        return in.truncated("value count");
    // With 21 bytes left, no more than 3 values are believed.
    if (count > in.remaining() / minValueBytes)
        return in.error(fmt::ReadCode::Truncated, "value count exceeds the payload");
    BT6_TRY_READ(readValues(in, count, record.values));

    readRoutingZones(in, record.routing);
    readLadderOrder(in, record.routing);
    // The two routing readers report nothing themselves, so this check covers both.
    return in.ok() ? fmt::ReadStatus() : in.truncated("articulation record");
}

} // namespace

void writeStackQubChunk(PayloadWriter& out, const StackQubSet& sets)
{
    if (!sets.present)
        return;
    out.version(0);
    // No count is stored: the reader takes as many paths as kitPaths has places.
    for (const auto& path : sets.kitPaths)
        out.string(path);
    out.u8(sets.singleLane);
    out.string(sets.singlePath);
}

ChunkOutcome readStackQubChunk(PayloadReader& in, StackQubSet& sets)
{
    if (const auto settled = in.readVersion())
        return *settled;

    sets.present = true;
    for (auto& path : sets.kitPaths)
        BT6_TRY_READ(in.readString(path, "kit path"));
    sets.singleLane = in.u8();
    if (!in.ok())
        return in.truncated("single lane");
    if (!core::isLane(sets.singleLane))
        return in.outOfBounds("single lane out of range");
    return in.readString(sets.singlePath, "single path");
}

void writeStackParamChunk(PayloadWriter& out, const StackParamSet& strips)
{
    if (!strips.present)
        return;
    out.version(strips.extension.minorVersion);
    writeMask(out, strips.lanes);
    // The flag is a byte of 0 or 1, which the reader treats as a mask with one bit, so readPresent
    // handles the shared record as well.
    out.flag(strips.shared.present);
    writePresent(out, strips.lanes, writeStackParamRecord);
    if (strips.shared.present)
        writeStackParamRecord(out, strips.shared);
    out.bytes(strips.extension.tail);
}

ChunkOutcome readStackParamChunk(PayloadReader& in, StackParamSet& strips)
{
    if (const auto settled = in.readVersion())
        return *settled;

    const auto laneMask = in.u8(), sharedMask = in.u8();
    if (!in.ok())
        return in.truncated("record mask");
    if (laneMask > allLanesMask || sharedMask > 1)
        return in.outOfBounds("record mask out of range");

    // Reset only once the masks have passed, so a bad header leaves the old strips in place. The
    // reset also gives the value readers the empty lists they need.
    strips = {.present = true};
    BT6_TRY_READ(readPresent(in, laneMask, strips.lanes, readStackParamRecord));
    BT6_TRY_READ(readPresent(in, sharedMask, std::span(&strips.shared, 1), readStackParamRecord));
    return in.finish(strips.extension) ? ChunkOutcome::applied() : in.trailingBytesAfter("records");
}

void writeStackStoreChunk(PayloadWriter& out, const StackStore& store)
{
    if (!store.present)
        return;
    out.version(store.extension.minorVersion);
    // The row layout has a field of its own, because the version of this chunk does not tell it,
    // unlike that of the six-lane stack chunk.
    out.u16(NewestStackLayout);
    writeMask(out, store.lanes);
    out.flag(store.shared.present);
    writeMask(out, store.laneRouting);
    writeMask(out, store.sharedRouting);
    writePresent(out, store.lanes, writeStoredStack);
    if (store.shared.present)
        writeStoredStack(out, store.shared);
    writePresent(out, store.laneRouting, writeStackRoutingSettings);
    writePresent(out, store.sharedRouting, writeStackRoutingSettings);
    out.bytes(store.extension.tail);
}

ChunkOutcome readStackStoreChunk(PayloadReader& in, StackStore& store)
{
    if (const auto settled = in.readVersion())
        return *settled;
    const auto layout = in.u16();
    // Rows of a newer layout cannot be parsed, so the current store stays as it is; a layout below
    // the oldest is an error instead.
    if (layout > NewestStackLayout)
        return ChunkOutcome::kept();
    if (layout < OldestStackLayout)
        return in.outOfBounds("row layout out of range");

    const auto laneMask = in.u8(), sharedMask = in.u8(), laneRoutingMask = in.u8(), sharedRoutingMask = in.u8();
    if (!in.ok())
        return in.truncated("record masks");
    // One comparison serves three masks: a bit above the lanes in any of them, such as 64, lifts
    // the combined value over 63.
    if ((laneMask | laneRoutingMask | sharedRoutingMask) > allLanesMask || sharedMask > 1)
        return in.outOfBounds("record mask out of range");

    store = {.present = true};
    // Binds the layout from the header, since readPresent passes its callback just the reader and
    // the record.
    const auto readStack = [layout](PayloadReader& from, LaneStackRecord& stack) {
        return readStoredStack(from, layout, stack);
    };
    // Must follow the order of writeStackStoreChunk, or bytes of a stack would be parsed as
    // routing.
    BT6_TRY_READ(readPresent(in, laneMask, store.lanes, readStack));
    BT6_TRY_READ(readPresent(in, sharedMask, std::span(&store.shared, 1), readStack));
    BT6_TRY_READ(readPresent(in, laneRoutingMask, store.laneRouting, readStackRoutingSettings));
    BT6_TRY_READ(readPresent(in, sharedRoutingMask, store.sharedRouting, readStackRoutingSettings));
    return in.finish(store.extension) ? ChunkOutcome::applied() : in.trailingBytesAfter("records");
}

} // namespace bt6::state
