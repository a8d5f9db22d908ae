/*
 * Writes a clip request as a Standard MIDI File in memory. The request becomes a list of track
 * bodies, with the tempo and meter track first and then one lane, all lanes apart or all lanes
 * merged. Each body is built by a `Track`, which turns ticks into deltas, and is then wrapped in a
 * chunk with its tag and length. The header is made after the tracks because it holds their count.
 */
#include "midi/clip/ClipFile.h"

#include "midi/clip/ClipEvents.h"

namespace bt6::midi {
namespace {

// Indexed by lane, so the names must stay in the order of the lane numbers.
constexpr core::PerLane<std::string_view> trackNames{"KICK", "SNARE", "HI-HAT", "TOMS", "RIDE", "CRASH"};
constexpr std::uint8_t metaStatus = 0xFF, trackNameType = 0x03, endOfTrackType = 0x2F;

void pushBigEndian(fmt::Bytes& out, std::size_t value, int byteCount)
{
    // The count drops before the shift, so the last byte is shifted by 0. The value 480 in two
    // bytes gives 1, 224. Higher bits that do not fit are left out.
    while (byteCount-- > 0)
        out.push_back(static_cast<std::uint8_t>(value >> 8 * byteCount));
}

/// Seven bits a byte, the highest first, with the top bit set on all bytes but the last.
void pushVarLength(fmt::Bytes& out, std::uint32_t value)
{
    for (int shift = 28; shift > 0; shift -= 7)
        if (value >> shift)
            out.push_back(static_cast<std::uint8_t>(value >> shift | 0x80));
    // Written for every value, so that 0 still takes one byte.
    out.push_back(value & 0x7F);
}

void pushChunk(fmt::Bytes& out, std::string_view tag, fmt::ByteSpan body)
{
    fmt::putText(out, tag);
    pushBigEndian(out, body.size(), 4);
    fmt::putBytes(out, body);
}

/// The body of a track chunk, written in tick order and without running status.
class Track {
public:
    // The name goes in at construction, which makes it the first event of the track.
    explicit Track(std::string_view name) { pushMeta(0, trackNameType, fmt::asBytes(name)); }

    void push(const ConductorEvent& event) { pushMeta(event.tick, static_cast<std::uint8_t>(event.type), event.data); }

    void push(const ClipEvent& event)
    {
        pushDelta(event.tick);
        fmt::putBytes(bytes, std::array{event.message.status, event.message.data1, event.message.data2});
    }

    fmt::Bytes finish()
    {
        // The end mark sits on the last event's tick, with a delta of 0. The bytes are then moved
        // out, so a track is finished once and not used again.
        pushMeta(lastTick, endOfTrackType, {});
        return std::move(bytes);
    }

private:
    void pushDelta(std::int64_t tick)
    {
        // Ticks 0, 480 and 720 are written as 0, 480 and 240. Events must come in tick order,
        // because an earlier tick would wrap round to a huge delta.
        pushVarLength(bytes, static_cast<std::uint32_t>(tick - lastTick));
        lastTick = tick;
    }

    void pushMeta(std::int64_t tick, std::uint8_t type, fmt::ByteSpan data)
    {
        pushDelta(tick);
        fmt::putBytes(bytes, std::array{metaStatus, type});
        pushVarLength(bytes, static_cast<std::uint32_t>(data.size()));
        fmt::putBytes(bytes, data);
    }

    fmt::Bytes bytes;
    std::int64_t lastTick = 0;
};

fmt::Bytes trackOf(std::string_view name, const auto& events)
{
    Track track(name);
    for (const auto& event : events)
        track.push(event);
    return track.finish();
}

std::vector<ClipEvent> kitEvents(const ClipRequest& request)
{
    std::vector<ClipEvent> events;
    for (int lane = 0; lane < core::laneCount; ++lane)
        std::ranges::copy(laneClipEvents(request, lane), std::back_inserter(events));
    // Sorts by tick alone: on a shared tick the lanes stay in lane order, and each keeps its own
    // order of controller, note-on and note-off.
    std::ranges::stable_sort(events, {}, &ClipEvent::tick);
    return events;
}

std::vector<fmt::Bytes> tracksOf(const ClipRequest& request)
{
    std::vector<fmt::Bytes> tracks{trackOf(request.conductorName, conductorEvents(request))};
    const auto addLane = [&](int lane) { tracks.push_back(trackOf(trackNames[lane], laneClipEvents(request, lane))); };

    if (!request.allLanes)
        addLane(core::isLane(request.lane) ? request.lane : core::Lane::Kick);
    else if (request.oneTrack)
        tracks.push_back(trackOf("Brontal 6 Kit", kitEvents(request)));
    else
        for (int lane = 0; lane < core::laneCount; ++lane)
            addLane(lane);
    return tracks;
}

} // namespace

fmt::Bytes writeClipFile(const ClipRequest& request)
{
    constexpr int simultaneousTracksFormat = 1;
    const auto tracks = tracksOf(request);

    fmt::Bytes header;
    pushBigEndian(header, simultaneousTracksFormat, 2);
    // Counts the tempo and meter track too, so a clip of one lane has two tracks.
    pushBigEndian(header, tracks.size(), 2);
    pushBigEndian(header, kTicksPerQuarter, 2);

    fmt::Bytes file;
    pushChunk(file, "MThd", header);
    for (const auto& track : tracks)
        pushChunk(file, "MTrk", track);
    return file;
}

} // namespace bt6::midi
