/*
 * Saves the MIDI note map with its one-track clip setting and restores it as a whole or not at
 * all. Reading fills a local map, validates it, puts the split points in order and only then
 * replaces the state, so a payload that is kept or dropped changes nothing. The minor version and
 * the unread tail stay in the state and go out again on saving.
 */
#include "state/chunks/Chunks.h"

namespace bt6::state {
namespace {

constexpr std::uint16_t noteMapMajor = 2;
constexpr std::uint16_t knownMinor = 4;

bool isDataByte(std::uint8_t value)
{
    // MIDI data bytes have seven bits, so 127 is the highest.
    return value < 128;
}

bool isValid(const midi::NoteMap& map)
{
    const auto isPlayable = [](midi::LaneNote lane) {
        return isDataByte(lane.note) && lane.channel >= 1 && lane.channel <= 16;
    };
    // NaN has to be refused before sortAndClamp, since it breaks the ordering that the sort needs.
    // Infinity may pass, because clamping brings it to a limit.
    const auto isNan = [](float value) { return std::isnan(value); };
    return map.preset <= midi::NoteMapPreset::Custom && isDataByte(map.hatCc) &&
           std::ranges::all_of(map.lanes, isPlayable) && std::ranges::all_of(map.tomNotes, isDataByte) &&
           std::ranges::all_of(map.hatNotes, isDataByte) && std::ranges::none_of(map.tomSplits, isNan) &&
           std::ranges::none_of(map.hatSplits, isNan);
}

void sortAndClamp(std::span<float> splits, float lowest, float highest)
{
    // Clamping in ascending order cannot disturb that order, though splits may become equal: 1.4
    // and 0.3 within 0 to 1 end as 0.3 and 1.
    std::ranges::sort(splits);
    for (auto& split : splits)
        split = std::clamp(split, lowest, highest);
}

} // namespace

void writeNoteMapPayload(PayloadWriter& out, const midi::NoteMapState& state)
{
    const auto& map = state.map;
    out.version(state.revision, noteMapMajor);
    out.u8(static_cast<std::uint8_t>(map.preset));
    out.flag(map.hatCcOn);
    for (const auto& lane : out.counted<std::uint8_t>(map.lanes))
        out.bytes(std::array{lane.note, lane.channel});
    out.u8(map.hatCc);
    out.flag(map.hatCcInverted);
    out.flag(map.tomAuto);
    out.flag(map.hatAuto);
    out.bytes(map.tomNotes);
    out.bytes(map.hatNotes);
    for (const float split : map.tomSplits)
        out.f32(split);
    for (const float split : map.hatSplits)
        out.f32(split);
    out.flag(state.clipOneTrack);
    out.bytes(state.tail);
}

ChunkOutcome readNoteMapPayload(PayloadReader& in, midi::NoteMapState& state)
{
    if (in.readVersionIsForeign(noteMapMajor))
        return ChunkOutcome::kept();

    midi::NoteMap map;
    map.preset = midi::NoteMapPreset{in.u8()};
    map.hatCcOn = in.flag();
    // The lane count is compared because the loop below reads one pair for each lane of this
    // build; another count would shift the fields that follow.
    if (in.minorVersion() < knownMinor || in.u8() != core::laneCount)
        return ChunkOutcome::dropped();

    for (auto& lane : map.lanes)
        lane = {in.u8(), in.u8()};
    map.hatCc = in.u8();
    map.hatCcInverted = in.flag();
    map.tomAuto = in.flag();
    map.hatAuto = in.flag();
    // Relies on the left-to-right order of braces, as do the lists below.
    map.tomNotes = {in.u8(), in.u8(), in.u8(), in.u8()};
    map.hatNotes = {in.u8(), in.u8(), in.u8()};
    map.tomSplits = {in.f32(), in.f32(), in.f32()};
    map.hatSplits = {in.f32(), in.f32()};
    const bool clipOneTrack = in.flag();

    ChunkExtension extension;
    if (!in.finish(extension, knownMinor) || !isValid(map))
        return ChunkOutcome::dropped();

    sortAndClamp(map.tomSplits, midi::NoteMap::lowestTomSplitHz, midi::NoteMap::highestTomSplitHz);
    sortAndClamp(map.hatSplits, 0.0f, 1.0f);
    state = {map, clipOneTrack, extension.minorVersion, std::move(extension.tail)};
    return ChunkOutcome::applied();
}

} // namespace bt6::state
