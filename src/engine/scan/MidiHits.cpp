/*
 * Turns queued MIDI notes into hits whose samples start early enough for their transients to sound
 * on the notes. `scan` plays the notes that come within reach, and the hits wait in `hits` until
 * the block that holds their start.
 */
#include "engine/scan/MidiHits.h"

namespace bt6::engine {

void MidiHits::clear() noexcept
{
    notes.clear();
    hits.clear();
}

void MidiHits::scan(TriggerChain& chain, const ScanBlock& block, float hatValue, ScanHits& due) noexcept
{
    // Reaches past the block because a sample starts its onset's length before the note. With a
    // lookahead of 200 and a longest onset of 60, notes up to 60 frames past the end are taken.
    const auto horizon = block.end() + std::min<std::int64_t>(chain.scheduler.lookahead, chain.longestSampleOnset());
    notes.eraseIf([&](const Note& note) {
        if (note.position < horizon)
            play(note, chain, block, hatValue);
        return note.position < horizon;
    });
    hits.releaseInto(block, due);
}

void MidiHits::play(const Note& note, TriggerChain& chain, const ScanBlock& block, float hatValue) noexcept
{
    const auto transient = std::max(note.position, block.start);
    const auto lookahead = chain.scheduler.lookahead;
    chain.noteHitAt(transient);

    HitRecord hit{.hitPos = transient - lookahead, .mapPos = block.toTrack(transient), .origin = HitOrigin::Midi};
    hit.setLevel(note.velocity);
    hit.rawLevel = note.velocity;
    if (chain.routing().enabled) {
        const int zone = note.zone < 0 && hatValue < 0.0f ? chain.routing().zoneFor(hatValue) : note.zone;
        hit.zone = static_cast<std::int8_t>(zone);
        if (zone >= 0 || hatValue >= 0.0f)
            hit.articulation =
                static_cast<std::int16_t>(zone >= 0 ? chain.columnForZone(zone) : chain.columnForValue(hatValue));
    }
    hit.pick = chain.pickSample(hit.level, hit.articulation > 0 ? hit.articulation : chain.defaultArticulation());
    if (!chain.hasSample(hit.pick.sampleId))
        return;

    hit.sampleOnset = chain.sampleOnset(hit.pick.sampleId);
    hit.playPos = transient - hit.sampleOnset;
    // With a block start of 1000, a transient at 1010 and an onset of 30, the start of 980 moves
    // to 1000 and 20 frames are trimmed, so the transient stays in place.
    startNoEarlierThan(hit, std::max(hit.hitPos, block.start));
    hit.alignedPos = hit.playPos;
    hits.add(hit);
}

} // namespace bt6::engine
