/*
 * Turns parameter values, tempo, the hosted instrument, the lock byte and the unsaved set into
 * payloads and back. Each reader deals with the version first, takes the fields in the order of
 * its writer, and judges what is left at the end. Tempo, lock and unsaved set write nothing at all
 * when there is nothing to save. Records with an extension carry the minor version and the unread
 * tail from load to save, so fields added by a later minor version are written back.
 */
#include "state/chunks/Chunks.h"

namespace bt6::state {
namespace {

constexpr std::size_t minParamEntryBytes = 7;
constexpr double minBpm = 20.0, maxBpm = 300.0;

bool isInstanceId(std::string_view text)
{
    // Upper-case hex digits fail as well: the id has one spelling only.
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == text.npos;
}

fmt::ReadStatus readEditorRecord(PayloadReader& in, UnsavedSetRecord& record)
{
    record.editorLane = in.u8();
    // Read as a plain byte, not as a flag, so that a value such as 2 can be told from true and
    // rejected below.
    const auto dirty = in.u8();
    record.dirty = dirty != 0;
    record.provenance = in.u8();
    record.editorStamp = in.u64();

    // Truncation is tested before the ranges, so a payload that is cut short is not reported as a
    // bad lane or flag.
    if (!in.ok())
        return in.truncated("editor record");
    if (!core::isLane(record.editorLane))
        return in.outOfBounds("editor lane out of range");
    if (dirty > 1)
        return in.outOfBounds("dirty flag out of range");
    if (record.provenance >= UnsavedSetRecord::provenanceCount)
        return in.outOfBounds("provenance ordinal out of range");

    BT6_TRY_READ(in.readString(record.editorSource, "editor source"));
    return in.readString(record.editorSnapshot, "editor snapshot");
}

} // namespace

void writeParamChunk(PayloadWriter& out, const params::ParamValueList& parameters)
{
    auto sorted = parameters;
    // Sorting a copy by id makes the bytes independent of the order of the list, except that
    // entries with equal ids keep their relative order.
    std::ranges::stable_sort(sorted, {}, &params::ParamValue::id);

    out.version(0);
    for (const auto& [id, value] : out.counted<std::uint32_t>(sorted)) {
        out.string(id);
        out.f32(value);
    }
}

ChunkOutcome readParamChunk(PayloadReader& in, params::ParamValueList& parameters)
{
    if (const auto settled = in.readVersion())
        return *settled;
    const auto count = in.u32();
    // Bounds the loop by what the payload could hold: with 70 bytes left, a count of 11 is refused
    // before the old list is cleared.
    if (!in.ok() || count > in.remaining() / minParamEntryBytes)
        return in.error(fmt::ReadCode::Truncated, "entry count exceeds the payload");

    parameters.clear();
    for (std::uint32_t index = 0; index < count; ++index) {
        // Braces evaluate from left to right, which guarantees that the id is read before its
        // value.
        parameters.push_back({in.string(), in.f32()});
        // An empty id ends the read just as missing bytes do.
        if (!in.ok() || parameters.back().id.empty())
            return in.truncated("in entry " + std::to_string(index));
    }
    return in.onlyPaddingLeft() ? ChunkOutcome::applied() : in.trailingBytesAfter("entries");
}

void writeTempoChunk(PayloadWriter& out, const TempoRecord& tempo)
{
    if (!tempo.present)
        return;
    out.version(0);
    out.f64(tempo.bpm);
}

ChunkOutcome readTempoChunk(PayloadReader& in, TempoRecord& tempo)
{
    if (const auto settled = in.readVersion())
        return *settled;
    // Another minor version leaves the current tempo as it is.
    if (in.minorVersion() != 0)
        return ChunkOutcome::kept();

    tempo = {true, in.f64()};
    if (!in.ok())
        return in.truncated("tempo");
    // Both limits are allowed, and NaN fails the comparisons, so it needs no test of its own.
    const bool isValid = tempo.bpm >= minBpm && tempo.bpm <= maxBpm && in.onlyPaddingLeft();
    return isValid ? ChunkOutcome::applied() : in.outOfBounds("invalid tempo record");
}

void writeHostChunk(PayloadWriter& out, const HostedInstrumentState& hosted)
{
    out.version(hosted.extension.minorVersion);
    out.flag(hosted.loaded);
    out.flag(hosted.switchedOn);
    out.u8(hosted.formatFlag);
    out.string(hosted.fileOrIdentifier);
    out.u32(hosted.uniqueId);
    out.string(hosted.name);
    for (const auto value : out.counted<std::uint8_t>(hosted.values))
        out.u32(value);
    out.blob(hosted.pluginState);
    out.bytes(hosted.extension.tail);
}

ChunkOutcome readHostChunk(PayloadReader& in, HostedInstrumentState& hosted)
{
    if (in.readVersionIsForeign())
        return ChunkOutcome::kept();

    // Fills a local record, so a payload that fails leaves the hosted instrument unchanged. The
    // braces fix the order of the reads; the same calls as arguments in parentheses could run in
    // any order.
    HostedInstrumentState read{in.flag(), in.flag(), in.u8(), in.string(), in.u32(), in.string()};
    read.values.resize(in.u8());
    for (auto& value : read.values)
        value = in.u32();
    read.pluginState = in.copyOf(in.u32());
    // The one check for the whole body: none of the reads above is tested separately.
    if (!in.finish(read.extension))
        return ChunkOutcome::dropped();

    hosted = std::move(read);
    return ChunkOutcome::applied();
}

void writeLockChunk(PayloadWriter& out, const LockRecord& record)
{
    if (record.lock == 0)
        return;
    out.version(record.extension.minorVersion);
    out.u8(record.lock);
    out.bytes(record.extension.tail);
}

ChunkOutcome readLockChunk(PayloadReader& in, LockRecord& record)
{
    if (in.readVersionIsForeign())
        return ChunkOutcome::kept();

    record = {in.u8()};
    // A lock of 0 equals no lock, as in the writer. A broken payload also ends up as the default
    // record and still counts as applied, unlike the host chunk, which is dropped.
    if (!in.finish(record.extension) || record.lock == 0)
        record = {};
    return ChunkOutcome::applied();
}

void writeUnsavedChunk(PayloadWriter& out, const UnsavedSetRecord& record)
{
    if (!record.present)
        return;
    out.version(record.extension.minorVersion);
    out.string(record.tag);
    out.u8(record.editorLane);
    out.flag(record.dirty);
    out.u8(record.provenance);
    out.u64(record.editorStamp);
    out.string(record.editorSource);
    out.string(record.editorSnapshot);
    // Each group gets its own count, but the number of groups is not stored, so changing it
    // changes the layout.
    for (const auto& sources : record.dropSources)
        for (const auto& path : out.counted<std::uint16_t>(sources))
            out.string(path);
    out.bytes(record.extension.tail);
}

ChunkOutcome readUnsavedChunk(PayloadReader& in, UnsavedSetRecord& record)
{
    if (const auto settled = in.readVersion())
        return *settled;

    record = {.present = true};
    BT6_TRY_READ(in.readString(record.tag, "tag"));
    // An empty tag is valid; a tag that is there has to be an instance id.
    if (!record.tag.empty() && !isInstanceId(record.tag))
        return in.outOfBounds("tag is not a 16-hex instance id");
    BT6_TRY_READ(readEditorRecord(in, record));

    for (auto& sources : record.dropSources) {
        const auto count = in.u16();
        if (!in.ok())
            return in.truncated("drop-source count");
        // The list grows path by path instead of being sized up front, so a count of 65535 in a
        // short payload ends at the first path that cannot be read.
        while (sources.size() < count)
            BT6_TRY_READ(in.readString(sources.emplace_back(), "drop source"));
    }
    return in.finish(record.extension) ? ChunkOutcome::applied() : in.trailingBytesAfter("record");
}

} // namespace bt6::state
