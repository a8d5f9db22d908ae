/*
 * Answers the engine's questions about one lane of a plan: which triggers fall in a stretch of
 * time, whether a live hit is already known to the plan, and which edits apply to it. Positions
 * mostly arrive at the engine's rate, are converted to the plan's, and are then looked up by
 * binary search, so the plan's lists must stay sorted by the key that each search uses. Shifts go
 * back to the engine's rate. Many queries accept a missing plan and answer that nothing is known,
 * but the trigger queries and `onsetShift` need one.
 */
#include "engine/plan/PlanView.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace bt6::engine {
namespace {

using map::HitEditKind;
using map::PlanTrigger;
using map::UnanchoredEdit;

/// The items of a sorted list whose key lies from `start` up to `end`.
template <typename T, typename Key>
std::span<const T> between(const std::vector<T>& sorted, std::int64_t start, std::int64_t end, Key key) noexcept
{
    // The second search begins at the first one's result, so a range whose end lies before its
    // start comes out empty and not negative in size.
    const auto first = std::ranges::lower_bound(sorted, start, {}, key);
    return {first, std::ranges::lower_bound(first, sorted.end(), end, {}, key)};
}

bool anyWithin(const std::vector<std::int64_t>& sorted, std::int64_t position, std::int64_t tolerance) noexcept
{
    // Both ends count, hence the 1: a tolerance of 0 still finds an exact match.
    return !between(sorted, position - tolerance, position + tolerance + 1, std::identity{}).empty();
}

// An edit applies if it was made at exactly this position, if its resolved onset is near the hit's
// known onset, or, while its fingerprint is pending, if it was made near this position. A negative
// onset means unknown and rules out the second way.
bool appliesTo(const UnanchoredEdit& edit, std::int64_t position, std::int64_t onset,
               const map::EditTolerances& tolerances) noexcept
{
    return edit.editPosition == position ||
           (edit.resolved && onset >= 0 && std::abs(onset - edit.position) <= tolerances.onset) ||
           (edit.fingerprintPending && std::abs(position - edit.editPosition) <= tolerances.position);
}

/// The newest edit of each kind that applies to a hit.
class LatestEdits {
public:
    LatestEdits(const std::vector<UnanchoredEdit>& edits, std::int64_t position, std::int64_t onset,
                const map::EditTolerances& tolerances) noexcept
    {
        // The list is sorted by `position`, but two of the tests in `appliesTo` look at
        // `editPosition`, so the search reaches back by at least a window. For a hit at 5000 with
        // its onset at 4200, a window length of 1000 and tolerances of 100 for position and 50 for
        // onset, it runs from 3950 to 5100.
        const auto reach = position - std::max(tolerances.position, tolerances.windowLength);
        const auto first = std::min(reach, onset >= 0 ? onset : position) - tolerances.onset;
        const auto last = std::max(tolerances.onset, tolerances.position) + std::max(position, onset);
        for (const auto& edit : between(edits, first, last + 1, &UnanchoredEdit::position)) {
            auto& latest = byKind[static_cast<std::size_t>(edit.kind)];
            // The higher id is the newer edit, whatever the order in the list.
            if (appliesTo(edit, position, onset, tolerances) && (latest == nullptr || edit.id > latest->id))
                latest = &edit;
        }
    }

    const UnanchoredEdit* of(HitEditKind kind) const noexcept { return byKind[static_cast<std::size_t>(kind)]; }

private:
    // Sized by `RemoveExact`, which must remain the last kind; an edit of a kind after it would be
    // written past the end.
    std::array<const UnanchoredEdit*, static_cast<std::size_t>(HitEditKind::RemoveExact) + 1> byKind{};
};

int toCount(std::int64_t value) noexcept
{
    // Negative values become 0 and large ones stop at the greatest int, so the cast cannot wrap.
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

// The id and the generation must both match; a plan with the same id but another generation does
// not count.
bool PlanView::wasMadeFor(LaneIdentity identity) const noexcept
{
    return plan != nullptr &&
           identity == LaneIdentity{plan->laneInstrumentIds[lane], plan->laneInstrumentGenerations[lane]};
}

std::span<const PlanTrigger> PlanView::triggersStartingIn(std::int64_t start, std::int64_t end) const noexcept
{
    // Compared at the engine's rate, so that rounding cannot put a trigger outside the block that asks for it.
    return between(plan->lanes[lane], start, end,
                   [this](const PlanTrigger& trigger) { return plan->toEngine(trigger.triggerTime()); });
}

// Widened by the plan's largest pre-roll and stage delay, so the result can hold triggers of hits
// outside the range. A caller after one hit must compare positions, as `awaitsMeasureOf` does.
std::span<const PlanTrigger> PlanView::triggersAround(std::int64_t start, std::int64_t end) const noexcept
{
    return between(plan->lanes[lane], plan->toPlan(start) - plan->maxPreRoll, plan->toPlan(end) + plan->maxStageDelay,
                   &PlanTrigger::triggerTime);
}

// Searched by position and not by trigger time, unlike the primary triggers.
std::span<const PlanTrigger> PlanView::secondaryIn(std::int64_t start, std::int64_t end) const noexcept
{
    return between(plan->secondary[lane], start, end,
                   [this](const PlanTrigger& trigger) { return plan->toEngine(trigger.position); });
}

bool PlanView::hasUnchangedHit(map::HitKey key) const noexcept
{
    return plan != nullptr && std::ranges::binary_search(plan->unchangedHits[lane], key);
}

bool PlanView::hasUnchangedHitAt(std::int64_t position) const noexcept
{
    if (plan == nullptr)
        return false;
    const auto& hits = plan->unchangedHits[lane];
    // Searching by position alone works only while the keys are sorted by position before anything
    // else.
    const auto first = std::ranges::lower_bound(hits, position, {}, &map::HitKey::position);
    return first != hits.end() && first->position == position;
}

// Gives three answers: nothing when the plan knows no such hit, otherwise whether the known hit
// lies in coverage.
std::optional<bool> PlanView::matchLiveHit(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept
{
    const auto* captured = capturedHitOf(mapPos, mapWindowPos);
    return captured != nullptr ? std::optional(captured->inCoverage) : std::nullopt;
}

const map::PlanCaptureWindow* PlanView::capturedHitOf(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept
{
    if (plan == nullptr || !plan->windowValid || mapPos < 0)
        return nullptr;

    const auto& rule = plan->window;
    const auto position = plan->toPlan(mapPos);
    const auto onset = liveOnset(position, mapWindowPos);
    // The radius only narrows the list; `isDuplicate` makes the decision. Among several duplicates
    // the one with the nearest start wins, and on a tie the earlier in the list.
    const auto radius = rule.lookAheadSpan();
    const map::PlanCaptureWindow* nearest = nullptr;
    for (const auto& known : between(plan->captureWindows[lane], position - radius, position + radius + 1,
                                     &map::PlanCaptureWindow::position))
        if (rule.isDuplicate(known.position, known.windowStart, position, onset) &&
            (nearest == nullptr || std::abs(known.windowStart - onset) < std::abs(nearest->windowStart - onset)))
            nearest = &known;
    return nearest;
}

bool PlanView::awaitsMeasureOf(const map::PlanCaptureWindow& captured) const noexcept
{
    if (plan == nullptr || !std::ranges::binary_search(plan->awaiting[lane], captured.position))
        return false;
    const auto at = plan->toEngine(captured.position);
    // A hit that already has a trigger at its position no longer waits, even if it is still
    // listed.
    return std::ranges::none_of(triggersAround(at, at + 1),
                                [&](const PlanTrigger& trigger) { return trigger.position == captured.position; });
}

// Finds a known hit that the live one may have moved away from, by onset alone. It gives null
// unless the match is unambiguous, so a hit between two known ones is not assigned to either.
const map::PlanCaptureWindow* PlanView::movedHitOf(std::int64_t mapPos, std::int64_t mapWindowPos,
                                                   std::int64_t reach) const noexcept
{
    if (plan == nullptr || !plan->windowValid || mapPos < 0 || mapWindowPos < 0)
        return nullptr;

    const auto& windows = plan->captureWindows[lane];
    const auto onset = plan->toPlan(mapWindowPos);
    const auto planReach = plan->toPlan(reach);
    // A window's position lies no further after its start than the rule of duplicates looks.
    const auto near = between(windows, onset - planReach, onset + planReach + plan->window.lookAheadSpan() + 1,
                              &map::PlanCaptureWindow::position);
    const auto distance = [onset](const map::PlanCaptureWindow& known) { return std::abs(known.windowStart - onset); };
    const auto nearest = std::ranges::min_element(near, {}, distance);
    // The list was cut by position, which lies later than the start, so the distance between
    // onsets still has to be checked.
    if (nearest == near.end() || distance(*nearest) > planReach)
        return nullptr;

    const auto index = &*nearest - windows.data();
    const auto clearOf = [&](std::ptrdiff_t beside) {
        // The onset must lie in the nearer half of the gap to each neighbour. With starts at 1000
        // and 1400, an onset of 1150 matches the first, as 300 is below 400, but 1200 matches
        // neither. Neighbours come from the whole list, as one outside the reach can still make
        // the match doubtful.
        return beside < 0 || beside >= std::ssize(windows) ||
               2 * distance(*nearest) <
                   std::abs(windows[static_cast<std::size_t>(beside)].windowStart - nearest->windowStart);
    };
    return clearOf(index - 1) && clearOf(index + 1) ? &*nearest : nullptr;
}

std::int64_t PlanView::onsetShift(const map::PlanCaptureWindow& captured, std::int64_t mapPos,
                                  std::int64_t mapWindowPos) const noexcept
{
    // Positive when the live onset is later than the planned one. Each side is converted before
    // subtracting, so the result is the distance between two actual engine frames.
    return plan->toEngine(liveOnset(plan->toPlan(mapPos), mapWindowPos)) - plan->toEngine(captured.windowStart);
}

bool PlanView::isAnalysed(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept
{
    if (plan == nullptr || mapPos < 0)
        return false;
    // A full-kit plan is asked about the onset when it is known; otherwise the hit's position
    // decides.
    return plan->analysedRanges[lane].contains(
        plan->toPlan(plan->fullKitPlan && mapWindowPos >= 0 ? mapWindowPos : mapPos));
}

bool PlanView::coversLiveHit(std::int64_t mapPos, std::int64_t mapWindowPos, LaneIdentity identity) const noexcept
{
    if (mapPos < 0 || !wasMadeFor(identity))
        return false;
    // An edited hit must match its position exactly, while a single hit may lie up to `shortGap`
    // from the onset.
    return std::ranges::binary_search(plan->editedHitPositions[lane], plan->toPlan(mapPos)) ||
           (mapWindowPos >= 0 && anyWithin(plan->singleHitPositions[lane], plan->toPlan(mapWindowPos), plan->shortGap));
}

MapEdits PlanView::editsAt(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept
{
    MapEdits result;
    if (plan == nullptr || mapPos < 0)
        return result;

    const auto position = plan->toPlan(mapPos);
    result.suppress = anyWithin(plan->removedPositions[lane], position, plan->windowConstants.position);
    // A removal overrides the other edits, so they are not even looked up.
    if (result.suppress)
        return result;

    const LatestEdits latest(plan->unanchoredEdits[lane], position, toPlanIfKnown(mapWindowPos), plan->windowConstants);
    if (const auto* move = latest.of(HitEditKind::Move))
        result.shift = plan->toEngine(move->editPosition + move->value) - mapPos;
    if (const auto* velocity = latest.of(HitEditKind::Velocity))
        result.level = std::max(0.0f, velocity->amount);
    if (const auto* choice = latest.of(HitEditKind::Choice)) {
        result.sampleId = toCount(choice->value);
        result.zone = choice->articulation;
    }
    if (const auto* option = latest.of(HitEditKind::NoteLength))
        result.hint = toCount(option->value);
    return result;
}

} // namespace bt6::engine
