/*
 * Turns the editor's gestures on hits into undoable changes. Each operation looks up its hits in
 * the model, plans with a HitChange and performs it, which does nothing when the plan is empty.
 * Hits added before their peaks exist wait in a queue until the peaks arrive or a deadline passes.
 * Repeated changes of one gesture are joined into one undo step through lastGesture, which pairs
 * the gesture with the model's perform serial. The read lock is taken in nested calls, so it has
 * to allow that on one thread.
 */
#include "ui/edit/commands/HitEdits.h"

#include "core/log/Trace.h"
#include "ui/edit/commands/HitChange.h"
#include "ui/edit/EditViewModel.h"

#include <set>

namespace bt6::ui::edit {
namespace {

// Given to a hit when its peaks are not there yet or are too faint to measure.
constexpr float unmeasuredVelocity = 0.55f;
constexpr float faintestPeak = 3.1622778e-5f; // -90 dB
// Half of 1/127, about 0.0039; a smaller difference is not worth an edit.
constexpr float smallestVelocityChange = 1.0f / 254.0f;
constexpr std::uint16_t keepSimilarTrace = 0x840, removeSimilarTrace = 0x841;

float clampVelocity(float velocity) noexcept
{
    return std::clamp(velocity, 0.06f, 1.0f);
}

// Picks the peaks that belong to the current view. The result is a view of the backend's data, and
// the callers here hold the read lock while they use it.
FrameSpan currentPeaks(EditViewModel& model)
{
    auto& backend = model.backend();
    return model.mode() == ViewMode::Live  ? backend.capturePeaks()
           : model.mode() == ViewMode::Kit ? backend.trackPeaks(model.currentLane())
                                           : backend.inputPeaks(model.currentLane());
}

bool isResettable(const map::HitEdit& edit, int lane) noexcept
{
    using enum map::HitEditKind;
    // Hits added by hand, drum or sample choices and note lengths are left out, so a reset keeps
    // them.
    return edit.lane == lane && (edit.kind == Remove || edit.kind == RemoveExact || edit.kind == Move || edit.kind == Velocity);
}

} // namespace

bool HitEdits::addHit(std::int64_t position)
{
    const HitKey key{model.currentLane(), position};
    HitChange change(model, "Add hit");
    change.add(key, estimateHitVelocity(position));
    return change.perform({key});
}

float HitEdits::estimateHitVelocity(std::int64_t position) const
{
    const auto reading = model.backend().lockReads();
    const auto peaks = currentPeaks(model);
    // A position before the start or past the last block cannot be measured.
    if (position < 0 || position / model.peakBlockSamples() >= std::ssize(peaks))
        return unmeasuredVelocity;

    float peak = 0.0f;
    const auto [first, last] = hitPeakBlocks(position);
    // The window may reach beyond the peaks measured so far, so the scan stops at their end and
    // uses what is there.
    for (auto block = first; block <= last && block < std::ssize(peaks); ++block)
        peak = std::max(peak, peaks[static_cast<std::size_t>(block)].level);
    return peak >= faintestPeak ? clampVelocity(peak) : unmeasuredVelocity;
}

void HitEdits::queueHit(std::int64_t position, double deadlineMs)
{
    pending.push_back({position, deadlineMs});
}

void HitEdits::addPendingHits(double nowMs)
{
    const auto reading = model.backend().lockReads();
    // The queue is emptied first, so hits that must wait longer can be pushed back into it without
    // disturbing this loop. A hit is ready when the last block of its window exists.
    for (const auto& hit : std::exchange(pending, {}))
        if (nowMs >= hit.deadlineMs || hitPeakBlocks(hit.position).second < std::ssize(currentPeaks(model)))
            addHit(hit.position);
        else
            pending.push_back(hit);
}

void HitEdits::flushPendingHits()
{
    // No deadline lies beyond infinity, so each waiting hit is added now, measured or not.
    addPendingHits(std::numeric_limits<double>::infinity());
}

void HitEdits::removeSelectedHits()
{
    const auto keys = model.selectedKeys();
    HitChange change(model, keys.size() > 1 ? "Remove hits" : "Remove hit");
    for (const auto key : keys)
        change.remove(*model.hitAt(key));
    change.perform(keys);
}

void HitEdits::dragHit(HitKey key, std::int64_t shift, std::optional<float> velocity)
{
    const auto* hit = model.hitAt(key);
    if (hit == nullptr)
        return;
    HitChange change(model, "Drag hit");
    const auto moved = change.alter(*hit, shift, velocity ? std::optional(clampVelocity(*velocity)) : std::nullopt);
    // An added hit has a new key once it moved, so the selection takes the key that alter()
    // returned.
    change.perform({moved});
}

void HitEdits::nudgeHit(HitKey key, std::int64_t shift, float velocityChange, std::uint32_t gesture)
{
    const auto* hit = model.hitAt(key);
    if (hit == nullptr || (shift == 0 && velocityChange == 0.0f))
        return;

    HitChange change(model, shift != 0 ? "Nudge hit" : "Nudge velocity");
    // A hit at 300 nudged by -500 moves by -300 and lands on 0. One that already lies before 0
    // takes the whole shift, since the limit would push it forwards. When there is a shift, the
    // velocity change is ignored.
    const auto moved = shift != 0 ? change.alter(*hit, hit->position < 0 ? shift : std::max(shift, -hit->position), std::nullopt)
                                  : change.alter(*hit, 0, clampVelocity(hit->velocity + velocityChange));
    // startsStep() is asked before the change is performed, and noteGesture() reads the serial
    // after it. Swapping them would break the joining of steps.
    noteGesture(change.perform({moved}, startsStep(gesture)), gesture);
}

void HitEdits::changeHitVelocity(HitKey key, float velocity, std::uint32_t gesture)
{
    changeVelocities({key}, velocity, gesture);
}

void HitEdits::changeSelectionVelocity(float velocity, std::uint32_t gesture)
{
    changeVelocities(model.selectedKeys(), velocity, gesture);
}

void HitEdits::changeVelocities(const std::vector<HitKey>& keys, float velocity, std::uint32_t gesture)
{
    HitChange change(model, keys.size() > 1 ? "Hit velocity" : "Nudge velocity");
    // Compared after clamping, so dragging on beyond the limits makes no further edits.
    for (const auto each : keys)
        if (const auto* hit = model.hitAt(each); hit != nullptr && std::abs(clampVelocity(velocity) - hit->velocity) >= smallestVelocityChange)
            change.alter(*hit, 0, clampVelocity(velocity));
    // A hit of the selection keeps the rest of the selection beside it.
    auto selectedAfter = model.selectedKeys();
    // If even one of the keys lies outside the selection, the changed hits become the selection
    // instead.
    if (!std::ranges::all_of(keys, [&](HitKey key) { return std::ranges::find(selectedAfter, key) != selectedAfter.end(); }))
        selectedAfter = keys;
    noteGesture(change.perform(std::move(selectedAfter), startsStep(gesture)), gesture);
}

void HitEdits::chooseArticulation(int choice)
{
    // The chooser belongs to the primary hit; the others of its lane follow it.
    const auto* primary = model.selectedHit();
    if (primary == nullptr)
        return;
    const int lane = primary->key.lane;
    // With three zones, -1 to 2 is accepted, where -1 means automatic.
    if (!model.routesByZone(lane) || choice < -1 || choice >= zoneCountOf(lane))
        return;

    const auto keys = model.selectedKeys();
    HitChange change(model, lane == core::Lane::Hat ? "Choose hi-hat" : "Choose tom");
    for (const auto key : keys)
        if (key.lane == lane)
            change.chooseDrum(*model.hitAt(key), choice);
    change.perform(keys);
}

void HitEdits::pinSampleOfSelectedHit(int sampleNumber)
{
    const auto* hit = model.selectedHit();
    if (hit == nullptr)
        return;
    HitChange change(model, sampleNumber > 0 ? "Choose sample" : "Automatic sample");
    change.pinSample(*hit, sampleNumber);
    change.perform({hit->key});
}

void HitEdits::applySimilar(bool keep, std::span<const HitKey> similar, const SimilarInfo& info)
{
    if (similar.empty() || !info.referenceAnalysed)
        return;
    if (model.traceHook)
        model.traceHook(core::formatTraceLine(keep ? keepSimilarTrace : removeSimilarTrace,
                                              {info.candidateCount, info.analysedCount, info.similarCount, info.unavailableHits.size()}));

    const std::set<HitKey> isSimilar(similar.begin(), similar.end());
    HitChange change(model, keep ? "Keep similar" : "Remove similar");
    // To keep, it goes through the analysed hits and removes those that are not similar; to
    // remove, it goes through the similar ones. With five analysed and two similar, keeping
    // removes three and removing takes two. Hits that were not analysed are left alone when
    // keeping.
    for (const auto key : keep ? std::span(info.analysedHits) : similar)
        if (isSimilar.contains(key) != keep)
            change.removeExactly(key);
    // Similarity was judged on the present analysis, so the command is bound to it, and to the
    // reference hit in case its lane changes.
    change.holdOnlyOnThisMap();
    change.followHit(info.reference);
    change.perform();
}

int HitEdits::resettableEditCount() const
{
    const auto onLane = [lane = model.currentLane()](const auto& edit) { return isResettable(edit, lane); };
    // The lock covers the count, which walks the map's list directly.
    const auto reading = model.backend().lockReads();
    return static_cast<int>(std::ranges::count_if(model.backend().hitMap().edits, onLane));
}

void HitEdits::resetHitEdits()
{
    HitChange change(model, "Restore removed");
    int count = 0;
    for (const auto& edit : model.backend().hitMap().edits)
        if (isResettable(edit, model.currentLane())) {
            // This only copies the edit into the plan; the list being walked stays unchanged until
            // perform().
            change.takeOut(edit);
            ++count;
        }
    change.nameCommand(count == 1 ? "Reset 1 hit edit" : "Reset " + std::to_string(count) + " hit edits");
    change.perform();
}

// Gives the first and last peak block in which to look for a hit's level. The window starts 10 ms
// early: at 48000 Hz and a decimation of 16 that is 30 frames, so position 16000 starts at frame
// 970 instead of 1000.
std::pair<std::int64_t, std::int64_t> HitEdits::hitPeakBlocks(std::int64_t position) const
{
    // At least 1, as it is a divisor below.
    const auto step = std::max(1, model.backend().decimation());
    const auto lead = std::llround(model.backend().sampleRate() * 0.01 / step);
    const auto start = std::max<std::int64_t>(position, 0) / step - lead;
    // Near the beginning the start may be negative. The first block is then held at 0, while the
    // end is still counted from the true start, so the window gets shorter there.
    return {std::max<std::int64_t>(start, 0) / map::columnFrames(1), (start + map::lastOnsetIndex) / map::columnFrames(1)};
}

/// A gesture never joins a step that another command has made in between.
bool HitEdits::startsStep(std::uint32_t gesture) const noexcept
{
    // Both parts must match: another gesture, or a serial that has moved on since, begins a new
    // step.
    return lastGesture != std::pair(gesture, model.performSerial());
}

void HitEdits::noteGesture(bool performed, std::uint32_t gesture) noexcept
{
    // A change that was empty or refused leaves the record as it was, so the gesture can still
    // join its earlier step.
    if (performed)
        lastGesture = {gesture, model.performSerial()};
}

} // namespace bt6::ui::edit
