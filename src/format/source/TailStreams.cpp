/*
 * Reads frames of a sample's tail: raw PCM straight from the body by byte offset, every other
 * codec through a decoder cursor. The cursors wait in a list ordered by use, so a later read of
 * the same sample can find its decoder open.
 */
#include "format/source/TailStreams.h"

#include "format/Failure.h"
#include "format/audio/PackedPcm.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

constexpr std::size_t maxOpenCursors = 8;

} // namespace

Result<Unit> TailStreams::read(const SampleRecord& record, std::uint64_t first, std::uint32_t count, Bytes& out)
{
    const LocatedPayload& tail = *record.audt;
    if (tail.head.codec == Codec::RawPcm) {
        // Indexing has matched the body's length to the frame count, so a read that succeeds is complete.
        const std::uint64_t frameBytes = packedBytes(1, tail.head.channels, tail.head.bits);
        // With frames of 6 bytes, 10 frames from frame 100 are 60 bytes at offset 600.
        out.resize(count * frameBytes);
        BT6_TRY(tail.body.readAt(first * frameBytes, out));
        return Unit{};
    }

    BT6_TRY_VALUE(cursor, cursorFor(record));
    BT6_TRY_VALUE(delivered, cursor->readFrames(first, count, out));
    if (delivered < count)
        return failure(ErrorCode::FlacError, "sample uid ", record.uid, ": FLAC tail ended after ", delivered, " of ",
                       count, " requested frames");
    return Unit{};
}

Result<FlacStreamCursor*> TailStreams::cursorFor(const SampleRecord& record)
{
    // An entry whose cursor is no longer usable is passed over, so its sample gets a fresh one.
    const auto serves = [&](const Entry& entry) { return entry.uid == record.uid && entry.cursor.isUsable(); };
    if (const auto open = std::ranges::find_if(entries, serves); open != entries.end()) {
        entries.splice(entries.end(), entries, open);
        return &entries.back().cursor;
    }

    // Opened only once it sits in the list, whose nodes never move, so cursor and source keep
    // their addresses.
    Entry& entry = entries.emplace_back(Entry{record.uid, PayloadByteSource{record.audt->body}, {}});
    if (auto opened = entry.cursor.open(entry.source, record.audt->head); !opened) {
        entries.pop_back();
        return std::move(opened).error();
    }
    // Trimmed after a successful open: the ninth entry pushes out the front one, never the one
    // returned.
    if (entries.size() > maxOpenCursors)
        entries.pop_front();
    return &entry.cursor;
}

} // namespace bt6::fmt
