/*
 * Turns a clip request into timed events: the notes of a lane, and the tempo and meter changes.
 * Both go through the same conversion to ticks, so notes and tempo changes line up. With a host
 * time map, ticks count quarters from the map's origin; without one, they follow from a single
 * tempo and the sample rate. The lists come out sorted by tick, as the track writer needs them to
 * form its deltas.
 */
#include "midi/clip/ClipEvents.h"

#include <bit>

namespace bt6::midi {
namespace {

constexpr double microsPerMinute = 60'000'000.0;

std::int64_t nearestTick(double ticks)
{
    // Zero, negative and NaN ticks all give 0, so nothing lands before the clip's start.
    return ticks > 0.0 ? std::llround(ticks) : 0;
}

std::int64_t tickOfPpq(const HostTimeMap& map, double ppq)
{
    // The origin itself is tick 0, and a place one quarter later is tick `kTicksPerQuarter`.
    return nearestTick((ppq - map.meter().origin) * kTicksPerQuarter);
}

/// The slowest tempo is about the slowest whose quarter fits three bytes.
std::uint32_t microsPerQuarter(double bpm)
{
    // 4 BPM gives 15,000,000, which is below the three-byte limit of 16,777,215. Slower tempos are
    // raised to 4.
    return static_cast<std::uint32_t>(std::lround(microsPerMinute / std::clamp(bpm, 4.0, kFastestBpm)));
}

std::int64_t tickOfSample(const ClipRequest& request, std::int64_t position)
{
    const auto sample = static_cast<double>(position);
    if (request.timeMap)
        return tickOfPpq(*request.timeMap, request.timeMap->ppqAt(sample));

    // Counted at the rounded tempo that the file holds, so that a long clip does not drift.
    const double ticksPerSecond = kTicksPerQuarter * 1'000'000.0 / microsPerQuarter(sanitizeTempo(request.bpm));
    return nearestTick(sample * ticksPerSecond / request.sampleRate);
}

ConductorEvent tempoEvent(std::int64_t tick, double bpm)
{
    const auto micros = microsPerQuarter(bpm);
    const auto byte = [=](int shift) { return static_cast<std::uint8_t>(micros >> shift); };
    // The highest byte comes first: 15,000,000 is stored as 228, 225, 192.
    return {tick, ConductorEvent::Type::Tempo, {byte(16), byte(8), byte(0)}};
}

ConductorEvent timeSignatureEvent(std::int64_t tick, int numerator, int denominator)
{
    constexpr std::uint8_t clocksPerClick = 24, thirtySecondsPerQuarter = 8;
    // A meter that is not valid is written as 4/4.
    if (!isValidMeter(numerator, denominator))
        numerator = denominator = 4;
    // The file holds the denominator as a power of two, so 8 is stored as 3. Counting the trailing
    // zero bits gives that exponent.
    const auto power = static_cast<std::uint8_t>(std::countr_zero(static_cast<unsigned>(denominator)));
    return {tick,
            ConductorEvent::Type::TimeSignature,
            {static_cast<std::uint8_t>(numerator), power, clocksPerClick, thirtySecondsPerQuarter}};
}

/// Of a list of one type in tick order: the last event of a tick wins, and a repeat is left out.
void addChange(std::vector<ConductorEvent>& changes, ConductorEvent event)
{
    // The list must not be empty. Both callers start it with an event at tick 0, which also gives
    // the first change something to be compared with.
    if (changes.back().tick == event.tick)
        changes.back() = std::move(event);
    else if (changes.back().data != event.data)
        changes.push_back(std::move(event));
}

std::vector<ConductorEvent> meterChanges(const HostTimeMap& map)
{
    const double origin = map.meter().origin;
    // The meter in force at the origin may have begun before it, so it is looked up there and not
    // taken from the entries.
    const auto firstBar = map.barAtPpq(origin);
    std::vector changes{timeSignatureEvent(0, firstBar.numerator, firstBar.denominator)};
    for (const auto& [ppq, numerator, denominator] : map.meter().entries)
        if (ppq > origin + kPpqEpsilon)
            addChange(changes, timeSignatureEvent(tickOfPpq(map, ppq), numerator, denominator));
    return changes;
}

std::vector<ConductorEvent> tempoChanges(const HostTimeMap& map)
{
    const double origin = map.meter().origin;
    // As with the meter, the tempo at the origin opens the list and later segments add to it.
    std::vector changes{tempoEvent(0, map.segmentAtPpq(origin).bpm)};
    map.segments().forEach([&](const TempoSegment& segment) {
        if (segment.startPpq > origin + kPpqEpsilon)
            addChange(changes, tempoEvent(tickOfPpq(map, segment.startPpq), segment.bpm));
    });
    return changes;
}

} // namespace

std::vector<ClipEvent> laneClipEvents(const ClipRequest& request, int lane)
{
    using Order = ClipEvent::Order;
    // A hi-hat note can bring a controller, a note-on and a note-off; the other lanes need two
    // events.
    constexpr std::size_t mostEventsPerNote = 3;
    const auto& map = request.noteMap;
    const int defaultLength = static_cast<int>(static_cast<float>(request.sampleRate) * float{kDefaultNoteSeconds});

    std::vector<ClipEvent> events;
    events.reserve(request.notes[lane].size() * mostEventsPerNote);
    for (const auto& note : request.notes[lane]) {
        const auto target = map.noteFor(lane, note.articulationValue, note.articulation);
        const int length = note.lengthSamples > 0 ? note.lengthSamples : defaultLength;
        // The end is converted from its own position, not from a length in ticks, because the
        // tempo may change while the note sounds.
        const auto start = tickOfSample(request, note.samplePos), end = tickOfSample(request, note.samplePos + length);

        if (lane == core::Lane::Hat)
            if (const auto openness = map.hatControllerValue(note.articulationValue, note.articulation))
                events.push_back({start, Order::Controller, ChannelMessage::controller(target, map.hatCc, *openness)});
        events.push_back(
            {start, Order::NoteOn, ChannelMessage::noteOn(target, note.velocity, request.velocityOffset[lane])});
        events.push_back({end, Order::NoteOff, ChannelMessage::noteOff(target)});
    }
    // A note whose start and end round to the same tick still begins before it ends, and its
    // openness comes before both. The stable sort keeps notes that tie in their given order.
    std::ranges::stable_sort(events, {}, [](const ClipEvent& event) { return std::pair(event.tick, event.order); });
    return events;
}

std::vector<ConductorEvent> conductorEvents(const ClipRequest& request)
{
    if (!request.timeMap)
        return {timeSignatureEvent(0, request.numerator, request.denominator),
                tempoEvent(0, sanitizeTempo(request.bpm))};

    auto events = meterChanges(*request.timeMap);
    // Meter changes come first in the joined list, so the stable sort leaves a meter before a
    // tempo on the same tick, as in the case without a map.
    std::ranges::move(tempoChanges(*request.timeMap), std::back_inserter(events));
    std::ranges::stable_sort(events, {}, &ConductorEvent::tick);
    return events;
}

} // namespace bt6::midi
