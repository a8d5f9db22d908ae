/*
 * Turns pointer and key input on a zoomed lane into a `LaneIntent` that the caller carries out; a
 * drag never alters the stored hits, it only yields a preview and a delta. `pointerDown` records a
 * press, `pointerMove` updates it and `pointerUp` reads and drops it, while `drag` and `rangeBand`
 * derive the live preview from the same record, so preview and release agree. The laid-out markers
 * are cached per window, and a change of hits, markers or selection resets `laidOutFor` so that
 * the next `layout` rebuilds them.
 */
#include "ui/edit/detail/DetailLaneLogic.h"

#include "ui/edit/waves/WaveStrip.h"

#include <algorithm>

namespace bt6::ui::edit::logic {
namespace {

using Kind = LaneIntent::Kind;

constexpr double dragThresholdPixels = 4.0;
constexpr double grabMarginPixels = 4.0;
constexpr double leftmostDragShare = 0.01, rightmostDragShare = 0.97;
constexpr double velocityPerFullHeight = 1.1;
// A hit that was softer than this is raised to it as soon as it is dragged.
constexpr double softestDraggedVelocity = 0.06;
constexpr double nudgeGestureGapMs = 500.0;

} // namespace

template <typename T>
bool DetailLaneLogic::replace(std::vector<T>& stored, std::span<const T> offered)
{
    // Equal content keeps the cached layout, so offering the same list again costs one comparison.
    if (std::ranges::equal(stored, offered))
        return false;
    stored.assign(offered.begin(), offered.end());
    laidOutFor.reset();
    return true;
}

bool DetailLaneLogic::setMode(ViewMode mode)
{
    if (std::exchange(viewMode, mode) == mode)
        return false;
    // Only a press on a hit is dropped; a pan or range selection under way goes on.
    cancelHitPress();
    return true;
}

bool DetailLaneLogic::setEditable(bool shouldBeEditable)
{
    if (std::exchange(editable, shouldBeEditable) == shouldBeEditable)
        return false;
    if (!editable) {
        cancelHitPress();
        select(std::nullopt);
    }
    return true;
}

bool DetailLaneLogic::replaceHits(std::span<const LaneHit> newHits)
{
    if (!replace(hits, newHits))
        return false;
    // The whole hit is compared, not just its key: the press holds a copy whose position and
    // velocity are the base of the drag, so a changed hit would make the delta wrong.
    if (const auto* pressed = pressedHit(); pressed != nullptr && std::ranges::count(hits, pressed->hit) == 0)
        cancelHitPress();
    return true;
}

bool DetailLaneLogic::setSelection(std::optional<HitKey> primary, std::span<const HitKey> extra)
{
    // `replace` stands first so that the extra keys are stored even when the primary key has
    // changed too.
    if (!replace(extraSelection, extra) && primary == selected)
        return false;
    select(primary);
    return true;
}

bool DetailLaneLogic::setCrossMarkers(std::span<const LaneMarker> markers)
{
    return replace(crossMarkers, markers);
}

bool DetailLaneLogic::setPendingMarkers(std::span<const LaneMarker> markers)
{
    return replace(pendingMarkers, markers);
}

MarkerMetrics DetailLaneLogic::metrics() const noexcept
{
    return MarkerMetrics::of(window.width(), height, viewMode == ViewMode::Kit, fixedMetrics, curve);
}

const DetailLaneLogic::Layout& DetailLaneLogic::layout()
{
    // An empty `laidOutFor` differs from any window, which is how a reset forces a rebuild.
    if (std::exchange(laidOutFor, window) != window)
        visible = {layOutHits(hits, window, selected, extraSelection), layOutMarkers(crossMarkers, window, true),
                   layOutMarkers(pendingMarkers, window, false)};
    return visible;
}

bool DetailLaneLogic::pointerDown(double x, double y, bool toggleModifier, bool rangeModifier)
{
    // A press starts as a pan and becomes something else only if the lane can be edited. A hit
    // under the pointer wins over the range modifier.
    press = Press{Pan{window.start()}, x, y, x, y};
    if (!canEdit())
        return true;

    if (const auto* hit = hitAt(x, y))
        press->kind = HitPress{*hit, window.xOf(hit->position), toggleModifier};
    else if (rangeModifier)
        press->kind = RangeSelect{};
    return std::holds_alternative<Pan>(press->kind);
}

void DetailLaneLogic::pointerMove(double x, double y)
{
    if (!press)
        return;
    press->x = x;
    press->y = y;
    // The larger axis counts, so 3 pixels across and 3 down is still a click. Once set, `moved`
    // stays set, and a drag that returns to its start does not turn into a click.
    press->moved |= std::max(std::abs(x - press->downX), std::abs(y - press->downY)) >= dragThresholdPixels;
    // Measured from the origin of the press rather than from the last move, so rounding and limits
    // do not add up. At 100 samples per pixel, 50 pixels to the right scroll to 5000 samples
    // before the origin.
    if (const auto* pan = std::get_if<Pan>(&press->kind); pan != nullptr && press->moved)
        window.scrollTo(pan->origin - window.spp() * (x - press->downX));
}

LaneIntent DetailLaneLogic::pointerUp()
{
    // The intent has to be worked out before the reset, because it reads the press.
    auto intent = intentOfRelease();
    press.reset();
    if (intent.kind == Kind::Select || intent.kind == Kind::MoveHit)
        select(intent.hit);
    return intent;
}

LaneIntent DetailLaneLogic::intentOfRelease() const
{
    if (const auto dragged = drag())
        return {.kind = Kind::MoveHit,
                .hit = *dragged->preview.hit,
                .deltaSamples = dragged->deltaSamples,
                .velocity = dragged->preview.velocity};

    // A moved press on a hit has returned above as a drag, so this one is a click.
    if (const auto* pressed = pressedHit())
        return {.kind = pressed->toggles ? Kind::ToggleHit : Kind::Select,
                .hit = pressed->hit.key,
                .position = pressed->hit.position,
                .alsoSeek = seeksOnClick()};

    // Both ends are inclusive and all hits are tested, including those outside the window. A band
    // over no hits still gives `SelectRange`, with an empty list.
    if (const auto band = rangeBand()) {
        LaneIntent intent{.kind = Kind::SelectRange};
        for (const auto& hit : hits)
            if (const double x = window.xOf(hit.position); x >= band->first && x <= band->second)
                intent.hits.push_back(hit.key);
        return intent;
    }

    if (press && std::holds_alternative<Pan>(press->kind) && !press->moved && seeksOnClick())
        return {.kind = Kind::Seek, .position = std::clamp<std::int64_t>(sampleUnder(press->downX), 0, window.length() - 1)};
    return {};
}

LaneIntent DetailLaneLogic::doubleClick(double x) const
{
    // A point before the start adds nothing, while one past the end lands on the last sample.
    if (!canEdit() || sampleUnder(x) < 0)
        return {};
    return {.kind = Kind::AddHit, .position = std::min(sampleUnder(x), window.length() - 1)};
}

LaneIntent DetailLaneLogic::keyIntent(KeyAction action, double nowMs)
{
    if (!canEdit())
        return {};

    switch (action.key) {
    case Key::PrevHit: return {.kind = Kind::Step, .step = -1};
    case Key::NextHit: return {.kind = Kind::Step, .step = +1};
    case Key::Remove: return {.kind = selected ? Kind::Remove : Kind::None};
    case Key::Cancel:
        cancelHitPress();
        select(std::nullopt);
        return {.kind = Kind::ClearSelection};
    // The keys left are the four arrows, and `nudge` dereferences `selected`.
    default: return selected ? nudge(action, nowMs) : LaneIntent();
    }
}

LaneIntent DetailLaneLogic::nudge(KeyAction action, double nowMs)
{
    // The gap runs from the previous nudge, not the first: nudges at 0, 400 and 800 ms share one
    // id, and one at 1400 ms starts the next.
    if (selected != lastNudged || nowMs - lastNudgeMs > nudgeGestureGapMs)
        ++nudgeGesture;
    lastNudged = selected;
    lastNudgeMs = nowMs;

    LaneIntent intent{.kind = Kind::Nudge, .hit = *selected, .gestureId = nudgeGesture};
    const int steps = action.coarse ? 10 : 1;
    const int sign = action.key == Key::Right || action.key == Key::Up ? 1 : -1;
    if (action.key == Key::Up || action.key == Key::Down)
        intent.velocityDelta = static_cast<float>(sign * steps) / 127.0f;
    else
        intent.deltaSamples = sign * (action.fine ? 1 : std::max(1LL, std::llround(window.spp() * steps)));
    return intent;
}

void DetailLaneLogic::followNudgedHit(HitKey from, HitKey to) noexcept
{
    // Only the gesture's key changes here. The selection must follow through `setSelection`, or
    // the next nudge sees two different keys and starts a new gesture.
    if (lastNudged == from)
        lastNudged = to;
}

std::optional<DetailLaneLogic::Drag> DetailLaneLogic::drag() const
{
    const auto* pressed = pressedHit();
    if (pressed == nullptr || !press->moved)
        return std::nullopt;

    // The pointer's travel is added to where the hit was at the press, so the hit does not jump to
    // the pointer.
    const double x = std::clamp(pressed->hitX + (press->x - press->downX), leftmostDragShare * window.width(),
                                rightmostDragShare * window.width());
    const double fullHeight = static_cast<double>(height) * fullReferenceHeight / metrics().referenceHeight;
    // Up is a smaller y and so louder: with a full height of 200, 50 pixels up add 0.275.
    const double velocity = std::clamp(pressed->hit.velocity - (press->y - press->downY) / fullHeight * velocityPerFullHeight,
                                       softestDraggedVelocity, 1.0);
    // The target stops at sample 0, so a hit at 300 can move back by 300 at most.
    return Drag{{x, static_cast<float>(velocity), pressed->hit.removed, true, pressed->hit.key},
                std::max(0LL, std::llround(window.sampleAt(x))) - pressed->hit.position};
}

std::optional<std::pair<double, double>> DetailLaneLogic::rangeBand() const
{
    if (!press || !press->moved || !std::holds_alternative<RangeSelect>(press->kind))
        return std::nullopt;
    return std::minmax(press->downX, press->x);
}

void DetailLaneLogic::cancelHitPress() noexcept
{
    if (pressedHit() != nullptr)
        press.reset();
}

const LaneHit* DetailLaneLogic::hitAt(double x, double y) const
{
    const auto sizes = metrics();
    const auto pointer = sampleUnder(x);
    // The first hit at or after the pointer. With it and its two neighbours the search needs no
    // walk through the list, but it relies on the hits being in order.
    const auto next = std::ranges::lower_bound(hits, pointer, {}, &LaneHit::position) - hits.begin();

    const LaneHit* nearest = nullptr;
    auto reach = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil((sizes.headHalfWidth(1.0f) + grabMarginPixels) * window.spp())));
    for (auto i = std::max<std::ptrdiff_t>(next - 1, 0); i < std::min(next + 2, std::ssize(hits)); ++i)
        if (const auto& hit = hits[static_cast<std::size_t>(i)]; std::abs(hit.position - pointer) <= reach) {
            reach = std::abs(hit.position - pointer);
            nearest = &hit;
        }
    if (nearest == nullptr)
        return nullptr;

    // Only the nearest hit is tested for height. With the tip at 80 and a head 12 high, y from 64
    // to 84 takes hold.
    const double tipY = sizes.headY(nearest->velocity);
    const bool onHead =
        std::abs(x - window.xOf(nearest->position)) <= sizes.headHalfWidth(nearest->velocity) + grabMarginPixels &&
        y >= tipY - sizes.headHeight(nearest->velocity) - grabMarginPixels && y <= tipY + grabMarginPixels;
    return onHead ? nearest : nullptr;
}

std::int64_t DetailLaneLogic::sampleUnder(double x) const noexcept
{
    // Rounds down rather than towards zero, so that a point just left of the start stays negative
    // and `doubleClick` can reject it.
    return static_cast<std::int64_t>(std::floor(window.sampleAt(x)));
}

void DetailLaneLogic::select(std::optional<HitKey> key) noexcept
{
    selected = key;
    laidOutFor.reset();
}

} // namespace bt6::ui::edit::logic
