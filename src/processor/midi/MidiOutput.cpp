/*
 * Turns the hits of a block, and a test note if one is waiting, into MIDI events for the host's
 * buffer and the optional port. On the audio thread, render decides on a flush, collects the hits,
 * publishes them for the editor, adds the test note and then runs the scheduler. Other threads
 * take part through atomics: they post a test note and read each lane's last hit.
 */
#include "processor/midi/MidiOutput.h"

#include "sources/preview/AuditionWindow.h"

namespace bt6 {

namespace {

midi::MidiHit midiHitOf(const engine::HitReport& hit) noexcept
{
    // A zone that was given with the hit takes precedence over the hit's own.
    return {.lane = hit.lane,
            .articulation = hit.givenZone != engine::HitReport::noZone ? hit.givenZone : hit.zone,
            .offset = hit.offset,
            .velocity = hit.velocity,
            .articulationValue = hit.zoneValue,
            .lengthSamples = hit.mapHint,
            .delaySamples = hit.onsetDelay};
}

} // namespace

void MidiOutput::postTestNote(int lane, float velocity, int articulation) noexcept
{
    // The time is stored before the note, so that the audio thread, once it has taken the note,
    // finds a time that goes with it.
    testNotePostedNs = sources::steadyNowNs(context.clock);
    testNote = TestNote{true, static_cast<std::uint8_t>(std::clamp(lane, 0, core::laneCount - 1)),
                        midi::dataByte(std::round(velocity * midi::kLargestDataByte), 1.0f),
                        articulation < 0 ? midi::kNoArticulation : static_cast<std::uint8_t>(articulation)};
}

void MidiOutput::render(const Block& block, const BlockHits& played, bool holdBack, std::int64_t nowMicros,
                        juce::MidiBuffer& midi) noexcept
{
    // Both exchanges stand in statements of their own, so that they track the state in every
    // block. Inside the condition below, short-circuiting could skip them. A flush follows the
    // change from playing to stopped, not each stopped block.
    const bool stopped = std::exchange(wasPlaying, block.transport.playing) && !block.transport.playing;
    const bool holdBegins = !std::exchange(wasHoldingBack, holdBack) && holdBack;
    if (resetRequested.exchange(false) || stopped || holdBegins || played.voicesCut)
        scheduler.requestFlush();

    hits.clear();
    if (!holdBack)
        for (const auto& hit : played.hits)
            hits.push(midiHitOf(hit));
    // Precedes the test note, which therefore does not count as a lane's last hit.
    publishLastHits();
    addTestNote(block.frames(), nowMicros * 1000);

    generatedCount = scheduler.writeBlock(hits, context.noteMapMailbox.latest(), context.compiler.block().midiVelOffset,
                                          block.frames(), generated);
    midi.clear();
    for (const auto& [time, message] : events())
        midi.addEvent(juce::MidiMessage(message.status, message.data1, message.data2), time);

    // Neither an offline render nor a block from the document reaches the port.
    if (context.extensions.midiPort && !block.offline && !block.isFromDocument())
        context.extensions.midiPort->send(events(), context.sampleRate);
}

void MidiOutput::publishLastHits() noexcept
{
    // Loading and storing separately is enough, as this is the sole writer. Two hits on a lane in
    // one block advance its serial by 2, and the later one stays visible.
    for (const auto& hit : hits)
        lastHits[hit.lane] = LastHit{lastHit(hit.lane).serial + 1u, hit.articulation, hit.articulationValue};
}

void MidiOutput::addTestNote(int frames, std::int64_t now) noexcept
{
    // Taken out before the checks, so a note that is turned down does not sound later. Of several
    // posted between two blocks, the last one remains.
    const TestNote note = testNote.exchange({});
    if (context.plugin.isNonRealtime())
        return;

    if (note.posted && sources::isFreshRequest(testNotePostedNs, lastRenderNs, now,
                                               sources::auditionWindowNs(frames, context.sampleRate)))
        hits.push({.lane = note.lane,
                   .articulation = note.articulation,
                   .velocity = static_cast<float>(note.velocity) / midi::kLargestDataByte});
    // Updated after the check, which needs the time of the previous real-time block.
    lastRenderNs = now;
}

} // namespace bt6
