/*
 * Computes a track from one formula, levelAt, so that the peaks, the audio and the detected hits
 * an editor reads all agree, alike on each lane. The constructor fills the two peak lists once and
 * then runs detection over all lanes. Edits go through append into the public map, where a test
 * can inspect them; they change neither peaks nor audio. Tests steer the answers by setting the
 * public fields.
 */
#pragma once

#include "ui/edit/backend/EditBackend.h"

#include <cmath>

namespace bt6::test {

/// A hit editor's backend without an engine: a made-up track with a hit every quarter second on each lane, every
/// other one a ghost note, and a real hit map to edit.
class DrawnTrack : public ui::edit::EditBackend {
public:
    using EditId = ui::edit::EditId;

    // 48000 / 4 gives 12000 samples between hits.
    static constexpr int rate = 48000;
    static constexpr std::int64_t hitSpacing = rate / 4;
    // A detection threshold between the two levels, such as 0.5, drops the ghost notes and keeps
    // the accents.
    static constexpr float ghostLevel = 0.25f, accentLevel = 0.8f;

    explicit DrawnTrack(int seconds = 20)
    {
        track.rate = rate;
        track.timelineLength = std::int64_t{seconds} * rate;
        // One entry stands for 16 samples and takes the level at the last of them. As 12000 is a
        // multiple of 16, no entry spans the start of a hit.
        for (std::int64_t start = 0; start < track.timelineLength; start += 16)
            fine.push_back(map::quantizeUnit(levelAt(start + 15)));
        // Each block is the highest of 16 fine entries, so it covers 256 samples, scaled back to 0
        // to 1. An incomplete last group is dropped: one second has 3000 entries, which make 187
        // blocks and leave 8 over.
        for (std::size_t first = 0; first + 16 <= fine.size(); first += 16)
            blocks.push_back({.level = std::ranges::max(std::span(fine).subspan(first, 16)) / 65535.0f});
        // Must come after the timeline length is set, as detection runs up to it.
        for (int lane = 0; lane < core::laneCount; ++lane)
            redetectLane(lane, {0, track.timelineLength}, {});
    }

    map::HitMap track;
    std::int64_t playhead = -1;
    bool playing = false, frozen = false, hasSet = true, playedIn = false, hostTrack = false;
    // How many more edits are taken before append refuses. Set to 2, it lets two through and the
    // third returns 0.
    int editsAccepted = std::numeric_limits<int>::max();

    // Both getters give the same map, so detected hits and edits live side by side in it.
    const map::HitMap& hitMap() const override { return track; }
    const map::HitMap& detectionMap() const override { return track; }
    std::uint64_t mapGeneration() const override { return generation; }
    bool isPlaying() const override { return playing; }
    std::int64_t playheadSamples() const override { return playhead; }

    // The spans point into vectors that are filled in the constructor and not changed later, so
    // they stay valid as long as this object does.
    ui::edit::FrameSpan inputPeaks(int) const override { return blocks; }
    ui::edit::FrameSpan trackPeaks(int) const override { return blocks; }
    ui::edit::FinePeakSpan inputShape(int) const override { return fine; }
    ui::edit::FinePeakSpan trackShape(int) const override { return fine; }
    std::vector<float> trackAudioWithGaps(int, std::int64_t start, std::int64_t count) const override
    {
        std::vector<float> samples;
        // A sine of 0.2 radians per sample, about 1.5 kHz at this rate, which starts afresh at
        // each hit and fades with its level.
        for (auto position = start; position < start + count; ++position)
            samples.push_back(levelAt(position) * std::sin(static_cast<float>(position % hitSpacing) * 0.2f));
        return samples;
    }

    ui::edit::LaneQubInfo laneQubInfo(int) const override { return {hasSet, "Maple Snare", "24 samples", "QUB 6"}; }
    ui::edit::HitAuditionFacts hitAuditionFacts(ui::edit::HitKey, std::int64_t) const override
    {
        return {.found = true, .sampleIndex = 1};
    }

    EditId removeHit(int lane, std::int64_t at) override { return append(lane, {.kind = Kind::Remove, .position = at}); }
    EditId removeHitAt(int lane, std::int64_t at) override { return append(lane, {.kind = Kind::RemoveExact, .position = at}); }
    EditId addHit(int lane, std::int64_t at, float velocity, std::int64_t, float, int) override
    {
        // Only the position and velocity are kept; the other arguments are ignored.
        return append(lane, {.kind = Kind::Add, .position = at, .amount = velocity});
    }
    EditId moveHit(int lane, std::int64_t at, std::int64_t shift) override
    {
        return append(lane, {.kind = Kind::Move, .position = at, .value = shift});
    }
    EditId setHitVelocity(int lane, std::int64_t at, float velocity) override
    {
        return append(lane, {.kind = Kind::Velocity, .position = at, .amount = velocity});
    }
    bool revertEdits(std::span<const EditId> ids) override
    {
        // The generation moves on even if no id matches, while the result is true only when an
        // edit was erased.
        ++generation;
        return std::erase_if(track.edits, [ids](const auto& edit) { return std::ranges::count(ids, edit.id) > 0; }) > 0;
    }
    void restoreEditId(EditId current, EditId former) override
    {
        // `current` must be the id of an edit in the map, since the result of the search is used
        // unchecked.
        std::ranges::find(track.edits, current, &map::HitEdit::id)->id = former;
    }

    void setDetectionProfile(const ui::edit::DetectionProfile& profile) override { track.profile() = profile; }
    void setFrozen(bool isFrozen) override { frozen = isFrozen; }
    void redetectLane(int lane, map::Range range, const map::DetectionRunSettings& settings) override
    {
        std::vector<map::Hit> found;
        // Starts at the second beat because the first is silent. At the start of a beat the level
        // is the full peak, so a threshold of exactly 0.25 still finds the ghost notes.
        for (auto position = hitSpacing; position < track.timelineLength; position += hitSpacing)
            if (range.contains(position) && levelAt(position) >= settings.threshold)
                found.push_back({.position = position, .velocity = levelAt(position), .strength = levelAt(position)});
        track.replaceHitsInRange(lane, found, 0, range);
        ++generation;
    }

    bool lacksTrackSource() const override { return playedIn; }
    bool isHostTrackMode() const override { return hostTrack; }
    // Counts each edit as an added one, whatever its kind.
    map::RedetectLoss editCounts(bool) const override { return {.addedCleared = std::ssize(track.edits)}; }
    bool redetectWithoutTrack() override
    {
        // Drops the edits on all lanes at once and leaves the detected hits as they are.
        track.edits.clear();
        return true;
    }
    bool redetectHostTrack() override { return redetectWithoutTrack(); }

private:
    using Kind = map::HitEditKind;

    static float levelAt(std::int64_t position)
    {
        // Position 25200 lies in beat 2, an accent, 1200 samples after its start, so the level is
        // 0.8 / e, about 0.29. Odd beats are ghost notes and beat 0 is silent.
        const auto beat = position / hitSpacing;
        const float peak = beat == 0 ? 0.0f : beat % 2 == 0 ? accentLevel : ghostLevel;
        return peak * std::exp(static_cast<float>(position % hitSpacing) / -1200.0f);
    }

    EditId append(int lane, map::HitEdit edit)
    {
        // A refused edit returns 0 and leaves both the map and the generation untouched.
        if (editsAccepted-- <= 0)
            return 0;
        edit.lane = static_cast<std::uint8_t>(lane);
        ++generation;
        return track.appendEdit(edit);
    }

    std::vector<map::FeatureColumn> blocks;
    std::vector<std::uint16_t> fine;
    std::uint64_t generation = 0;
};

} // namespace bt6::test
