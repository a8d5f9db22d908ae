/*
 * Stores what is chosen or measured for the lanes: paths, selections, stacks, phase flags, the
 * instance's lane and the tom routes. The two plain per-lane lists share one reader and accept
 * nothing but padding after the last lane; the other records keep an extension, whose tail is
 * written back on the next save. Optional records are written only when present, and reading one
 * sets that mark again. Flags are mostly read as raw bytes here, so that values above 1 count as
 * damage instead of as true.
 */
#include "state/chunks/Chunks.h"
#include "state/chunks/StackBody.h"

namespace bt6::state {
namespace {

// One row for each slot of each lane; the writer passes it as its limit and the reader refuses
// larger counts.
constexpr std::size_t maxSlotPhaseRows = core::laneCount * core::stackSlotCount;

/// A choice of the toms' sounds names articulations 1 to 16, each once, and gives every route one of them.
bool isChoiceOfSounds(const AutoTomRoutes& record)
{
    const auto& order = record.lowToHigh;
    const auto isArticulation = [](std::uint8_t value) { return value >= 1 && value <= kArticulationCount; };
    // Equal values become neighbours once sorted: 3, 7, 3 turns into 3, 3, 7 and is refused. A
    // copy is sorted because the record's own order carries meaning and is saved.
    auto sorted = order;
    std::ranges::sort(sorted);
    // Since duplicates are ruled out first, a count of 1 just means that the route occurs in the
    // list. With the list 5, 9, a route of 7 fails.
    return order.size() >= 2 && std::ranges::all_of(order, isArticulation) &&
           std::ranges::adjacent_find(sorted) == sorted.end() &&
           std::ranges::all_of(record.routes,
                               [&](std::uint8_t route) { return std::ranges::count(order, route) == 1; });
}

/// The shape of QUBL and IRSL: six records and nothing else.
template <typename Record>
ChunkOutcome readSixLanes(PayloadReader& in, core::PerLane<Record>& lanes, auto readRecord)
{
    if (const auto settled = in.readVersion())
        return *settled;
    // Lanes are replaced one by one, and the check after each lets the error name the lane where
    // the payload ended. Lanes before it already hold their new values by then.
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        lanes[lane] = readRecord();
        if (!in.ok())
            return in.truncatedInLane(lane);
    }
    return in.onlyPaddingLeft() ? ChunkOutcome::applied() : in.trailingBytesAfter("lanes");
}

ChunkOutcome finishRecord(PayloadReader& in, ChunkExtension& extension)
{
    return in.finish(extension) ? ChunkOutcome::applied() : in.trailingBytesAfter("record");
}

} // namespace

void writeLaneQubChunk(PayloadWriter& out, const core::PerLane<LaneQubRecord>& lanes)
{
    out.version(0);
    for (const auto& lane : lanes) {
        out.flag(lane.present);
        out.string(lane.path);
        out.u64(lane.sourceTag);
    }
}

ChunkOutcome readLaneQubChunk(PayloadReader& in, core::PerLane<LaneQubRecord>& lanes)
{
    // The braces make the reads run in the order in which the writer puts out the fields; keep the
    // two in step.
    return readSixLanes(in, lanes, [&] { return LaneQubRecord{in.flag(), in.string(), in.u64()}; });
}

void writeIrSelectionChunk(PayloadWriter& out, const core::PerLane<IrSelection>& lanes)
{
    out.version(0);
    for (const auto& lane : lanes) {
        out.i32(lane.index);
        out.string(lane.name);
    }
}

ChunkOutcome readIrSelectionChunk(PayloadReader& in, core::PerLane<IrSelection>& lanes)
{
    return readSixLanes(in, lanes, [&] { return IrSelection{in.i32(), in.string()}; });
}

void writeStackChunk(PayloadWriter& out, const LaneStacks& stacks)
{
    // The body is always written in one layout, so an older minor is raised to knownMinor. A newer
    // one is kept because its tail follows: if knownMinor were 5, a stack loaded as 3 would be
    // saved as 5 and one loaded as 7 as 7.
    out.version(std::max(stacks.extension.minorVersion, LaneStacks::knownMinor));
    writeStackBody(out, stacks.lanes);
    out.bytes(stacks.extension.tail);
}

ChunkOutcome readStackChunk(PayloadReader& in, LaneStacks& stacks)
{
    if (const auto settled = in.readVersion())
        return *settled;
    // The minor version doubles as the row layout, which is why it is compared with a layout here
    // and handed to readStackBody below.
    if (in.minorVersion() < OldestStackLayout)
        return ChunkOutcome::dropped();

    stacks = {};
    BT6_TRY_READ(readStackBody(in, in.minorVersion(), stacks.lanes));
    return in.finish(stacks.extension, LaneStacks::knownMinor) ? ChunkOutcome::applied()
                                                               : in.trailingBytesAfter("lanes");
}

void writeInstanceLaneChunk(PayloadWriter& out, const InstanceLaneRecord& record)
{
    if (!record.present)
        return;
    out.version(record.extension.minorVersion);
    out.flag(record.chosen);
    out.u8(record.lane);
    out.bytes(record.extension.tail);
}

ChunkOutcome readInstanceLaneChunk(PayloadReader& in, InstanceLaneRecord& record)
{
    if (const auto settled = in.readVersion())
        return *settled;

    // Both bytes are read and judged before the record is assigned, so a bad body leaves the old
    // record in place.
    const auto chosen = in.u8(), lane = in.u8();
    if (!in.ok())
        return in.truncated("body");
    if (chosen > 1)
        return in.outOfBounds("bound flag out of range");
    if (!core::isLane(lane))
        return in.outOfBounds("lane out of range");

    record = {true, chosen != 0, lane};
    return finishRecord(in, record.extension);
}

void writeLanePhaseChunk(PayloadWriter& out, const LanePhaseRecord& record)
{
    if (!record.present)
        return;
    out.version(record.extension.minorVersion);
    for (const auto& lane : record.lanes) {
        out.u32(lane.identityHash);
        out.flag(lane.known);
        out.flag(lane.inverted);
    }
    out.bytes(record.extension.tail);
}

ChunkOutcome readLanePhaseChunk(PayloadReader& in, LanePhaseRecord& record)
{
    if (const auto settled = in.readVersion())
        return *settled;

    record = {.present = true};
    // Range errors are only collected in the loop and reported after the truncation check, so a
    // short payload is called truncated whatever its flags looked like.
    bool inRange = true;
    for (auto& lane : record.lanes) {
        const auto hash = in.u32();
        const auto known = in.u8(), inverted = in.u8();
        inRange &= known <= 1 && inverted <= 1;
        lane = {hash, known != 0, inverted != 0};
    }
    if (!in.ok())
        return in.truncated("body");
    return inRange ? finishRecord(in, record.extension) : in.outOfBounds("flag out of range");
}

void writeSlotPhaseChunk(PayloadWriter& out, const SlotPhaseRecord& record)
{
    if (!record.present)
        return;
    out.version(record.extension.minorVersion);
    for (const auto& row : out.counted<std::uint16_t>(record.rows, maxSlotPhaseRows)) {
        out.u8(row.lane);
        out.u8(row.slot);
        out.u32(row.identityHash);
        out.flag(row.inverted);
    }
    out.bytes(record.extension.tail);
}

ChunkOutcome readSlotPhaseChunk(PayloadReader& in, SlotPhaseRecord& record)
{
    if (const auto settled = in.readVersion())
        return *settled;
    const auto count = in.u16();
    // Comes before the rows are allocated, so the count cannot ask for more than maxSlotPhaseRows
    // of them. A count that could not be read is caught by the check after the loop.
    if (count > maxSlotPhaseRows)
        return in.outOfBounds("too many rows");

    record = {true, std::vector<SlotPhaseRow>(count)};
    bool inRange = true;
    for (auto& row : record.rows) {
        row = {in.u8(), in.u8(), in.u32()};
        // Read apart from the other fields because the range check needs the raw byte, which the
        // bool no longer shows.
        const auto inverted = in.u8();
        row.inverted = inverted != 0;
        inRange &= core::isLane(row.lane) && row.slot < core::stackSlotCount && inverted <= 1;
    }
    if (!in.ok())
        return in.truncated("body");
    return inRange ? finishRecord(in, record.extension) : in.outOfBounds("field out of range");
}

void writeAutoTomRoutesChunk(PayloadWriter& out, const AutoTomRoutes& record)
{
    if (!record.present)
        return;
    out.version(record.extension.minorVersion);
    out.bytes(record.routes);
    // The count goes out before the bytes, as the reader expects. The routes above have no count
    // because their number is fixed.
    out.bytes(out.counted<std::uint8_t>(record.lowToHigh, kArticulationCount));
    out.bytes(record.extension.tail);
}

// The record only spares the user a choice, so one that cannot be read is forgotten and the rest of the state loads.
ChunkOutcome readAutoTomRoutesChunk(PayloadReader& in, AutoTomRoutes& record)
{
    // A foreign version leaves the current routes alone, whereas a damaged record of a known
    // version clears them below.
    if (in.readVersionIsForeign())
        return ChunkOutcome::kept();

    record = {.present = true};
    for (auto& route : record.routes)
        route = in.u8();
    // Up to 255 entries can be copied here; isChoiceOfSounds then decides whether the list makes
    // sense.
    record.lowToHigh = in.copyOf(in.u8());
    if (!in.finish(record.extension) || !isChoiceOfSounds(record))
        record = {};
    return ChunkOutcome::applied();
}

} // namespace bt6::state
