/*
 * Reports which samples a lane plays for its hits, with their starts and gains, and follows the
 * voices of the lane or slot being auditioned. The hit queries take the state lock, and most of
 * them get their facts by matching placements from placementsOf() with a hit. The audition part
 * keeps a target lane and slot: choosing a target turns on recording in its voice banks, and
 * auditionState() later empties those records to find the newest one.
 */
#include "ui/editor/edit/backend/SessionSamples.h"

#include "engine/voices/SampleGain.h"
#include "ui/editor/edit/backend/Placements.h"

namespace bt6::ui::editor {
namespace {

/// The gains at which a lane plays its placements with its present settings.
class GainRule {
public:
    // Reads the lane's settings once, so that one rule can serve all of its placements. It does
    // not follow later changes and is meant for use within one locked call. An undecided polarity
    // counts as not inverted.
    GainRule(const SessionAccess& access, int lane)
        : instrument(access.instrument(lane)), settings(access.context.compiler.detectParams(lane)),
          inputInverted(access.context.engine.lane(lane).chain.polarity.decision().value_or(false))
    {}

    // The sign matters: hitAuditionFacts() keeps it, while replacementHits() takes the absolute
    // value.
    float operator()(const Placement& placed) const
    {
        return engine::laneSampleGain(instrument.get(), settings, inputInverted, placed.sample, placed.strength);
    }

private:
    engine::InstrumentPtr instrument;
    engine::DetectParams settings;
    bool inputInverted;
};

/// The key's own placement there, else any.
const Placement* findPlacement(std::span<const Placement> placements, edit::HitKey key, std::int64_t playPosition)
{
    // The first match stands in until one with the key's own hit position replaces it. If hits
    // 5000 and 4800 both play at 5000, the key 4800 gets its own placement in either order.
    const Placement* found = nullptr;
    for (const auto& placed : placements)
        if (placed.playPosition == playPosition && (found == nullptr || placed.hitPosition == key.position))
            found = &placed;
    return found;
}

void keepEarliestAfter(std::int64_t limit, std::int64_t candidate, std::int64_t& earliest)
{
    // A negative earliest means that none is found yet. With a limit of 100, the candidates 100,
    // 300 and 200 leave 200, as one at the limit itself does not count.
    if (candidate > limit && (earliest < 0 || candidate < earliest))
        earliest = candidate;
}

} // namespace

std::vector<edit::ReplacementHit> SessionSamples::replacementHits(int lane) const
{
    const auto lock = access.lock();
    if (!access.instrument(lane))
        return {};

    const GainRule gainOf(access, lane);
    std::vector<edit::ReplacementHit> hits;
    // Trim and fraction are joined into one offset: a fraction of 0.25 with 30 frames trimmed
    // gives -29.75. The last field is false for a placement with a negative hit position.
    for (const auto& placed : placementsOf(access.context, lane))
        hits.push_back({placed.start,
                        placed.sample,
                        placed.fraction - static_cast<float>(placed.startTrim),
                        std::abs(gainOf(placed)),
                        {lane, placed.hitPosition},
                        placed.hitPosition >= 0});
    return hits;
}

std::vector<edit::PlayedHit> SessionSamples::playedHits(int lane) const
{
    const auto lock = access.lock();
    const auto plan = access.session.port.publishedPlan();
    if (!plan || !core::isLane(lane))
        return {};

    const auto instrument = access.instrument(lane);
    // Zero unless the plan was made for the very instrument now loaded, so that a sample number
    // from another set never indexes this one's peaks.
    const int knownSamples =
        instrument && plan->laneInstruments[lane] == instrument.get() ? instrument->sampleCount : 0;
    std::vector<edit::PlayedHit> hits;
    for (const auto& trigger : plan->lanes[lane]) {
        // Sample 1 reads peaks[0]. Without a usable sample the trigger's velocity takes the place
        // of the peak.
        const bool hasPeak = trigger.sample >= 1 && trigger.sample <= knownSamples;
        // Triggers with a negative source position are left out, as their key would name no place
        // on the timeline.
        if (trigger.sourcePosition >= 0)
            hits.push_back({{lane, trigger.sourcePosition},
                            trigger.position,
                            hasPeak ? instrument->peaks[trigger.sample - 1] : trigger.velocity,
                            trigger.articulation,
                            trigger.zone,
                            trigger.sample >= 1});
    }
    return hits;
}

edit::HitSample SessionSamples::hitSample(edit::HitKey key, std::int64_t playPosition) const
{
    const auto lock = access.lock();
    const auto instrument = access.instrument(key.lane);
    if (!instrument)
        return {};

    const auto placements = placementsOf(access.context, key.lane);
    const auto* placed = findPlacement(placements, key, playPosition);
    // Without a matching placement the result still names the instrument's file, so a caller can
    // tell this from a lane with nothing loaded.
    return placed != nullptr ? edit::HitSample{instrument->path, placed->sample, placed->strength.level}
                             : edit::HitSample{instrument->path};
}

edit::HitAuditionFacts SessionSamples::hitAuditionFacts(edit::HitKey key, std::int64_t playPosition) const
{
    const auto lock = access.lock();
    const auto instrument = access.instrument(key.lane);
    if (!instrument)
        return {};

    edit::HitAuditionFacts facts{.qubPath = instrument->path, .lane = key.lane, .sampleRate = instrument->rate};
    const auto placements = placementsOf(access.context, key.lane);
    const auto* placed = findPlacement(placements, key, playPosition);
    // The facts returned here have the file, lane and rate filled in, but found is not set.
    if (placed == nullptr)
        return facts;

    facts.found = true;
    facts.sampleIndex = placed->sample;
    facts.originalStart = placed->start;
    facts.gain = GainRule(access, key.lane)(*placed);
    // The parameter is a percentage: 25 becomes 0.25, and values outside 0 to 100 are held to the
    // ends.
    facts.blend = std::clamp(access.context.laneValue(key.lane, "blend") / 100.0f, 0.0f, 1.0f);
    facts.sampleStart = placed->startTrim;
    facts.startShift = placed->fraction;

    // Looks at all placements, as the list is not in order of start: live ones come before planned
    // ones. The chosen one drops out by itself, since its start is not later than itself.
    for (const auto& other : placements)
        keepEarliestAfter(placed->start, other.start, facts.nextHitStart);
    const auto& hits = access.session.edits.activeMap();
    // Finds where the hit's stretch of the original ends: at the earliest window start after this
    // sample's start. The hit itself, hits without a valid onset index and superseded ones do not
    // count.
    for (const auto& hit : hits.hitsIn(key.lane))
        if (hit.position != key.position && map::isOnsetIndex(hit.onsetIndex) &&
            !access.store.isSuperseded(key.lane, hit.position))
            keepEarliestAfter(placed->start, hit.windowStart(hits.factor), facts.originalEnd);
    return facts;
}

std::shared_ptr<const edit::ReplacementPeaks> SessionSamples::samplePeaks(int lane, int sampleIndex)
{
    return decoder.samplePeaks(lane, sampleIndex);
}

// Visits the voice banks of the current target, with -1 for the lane's own. A negative slot takes
// in the lane and its whole stack, another only the chain of that slot. With no valid target lane
// nothing is visited.
void SessionSamples::forEachTargetVoiceBank(const std::function<void(int, engine::VoiceBank&)>& visit)
{
    if (!core::isLane(targetLane))
        return;
    auto& lane = access.context.engine.lane(targetLane);
    if (targetSlot < 0)
        visit(-1, lane.chain.voices);
    lane.stack.forEachChain([&](int slot, engine::SlotChain& stacked) {
        if (targetSlot < 0 || targetSlot == slot)
            visit(slot, stacked.chain.voices);
    });
}

void SessionSamples::recordTarget(bool on)
{
    forEachTargetVoiceBank([on](int, engine::VoiceBank& voices) { voices.setRecordingPlayed(on); });
}

void SessionSamples::setAuditionTarget(int lane, int slot)
{
    // Recording must stop before the members change, because recordTarget() finds its banks
    // through them; afterwards the old target could no longer be reached. Choosing the same target
    // again leaves recording on throughout.
    if (lane != targetLane || slot != targetSlot)
        recordTarget(false);
    // A slot out of range clears the lane, so the call below finds nothing to record.
    targetLane = slot >= -1 && slot < core::stackSlotCount ? lane : -1;
    targetSlot = slot;
    recordTarget(true);
}

edit::AuditionState SessionSamples::auditionState()
{
    const auto& drums = access.context.engine;
    edit::AuditionState state;
    std::int64_t latestFrame = 0;
    forEachTargetVoiceBank([&](int slot, engine::VoiceBank& voices) {
        // Takes each mark out, including those that are passed over, so a second call reports only
        // what has played since. The latest start frame wins across all banks, and of two equal
        // ones the mark taken later.
        while (const auto mark = voices.takePlayed()) {
            if (state.valid && mark->startFrame < latestFrame)
                continue;
            latestFrame = mark->startFrame;
            // The sample number is given only for a mark from the target itself. For a stacked
            // voice heard while the whole lane is the target it is 0.
            state = {mark->velocity, 0.0, slot == targetSlot ? static_cast<int>(mark->sample) : 0, true};
        }
    });

    if (state.valid) {
        // The audio lock is taken only to read the render clock, and only if something was played.
        // A mark ahead of the clock counts as 0 seconds ago; one 4410 frames behind at a rate of
        // 44100 gives 0.1.
        const juce::ScopedLock audio(access.context.audioLock());
        state.secondsAgo =
            static_cast<double>(std::max<std::int64_t>(0, drums.renderClock() - latestFrame)) / drums.sampleRate();
    }
    return state;
}

} // namespace bt6::ui::editor
