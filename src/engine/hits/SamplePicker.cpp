/*
 * Turns a hit's velocity and articulation into one sample of the layer table. The hand is settled
 * first, from the time since the last pick, then the row from the shaped velocity, and last the
 * sample within the cell of that row and column. PickerState links one pick to the next: it tells
 * which hand is next and which sample a random draw should avoid. Picks made elsewhere have to go
 * through adopt, or the next pick would work from stale state.
 */
#include "engine/hits/SamplePicker.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace bt6::engine {
namespace {

constexpr float narrowestWindow = 4.0f / 127.0f;
constexpr int mostDraws = 10;

bool drawsAtRandom(const LayerTable& table, const DetectSettings& settings) noexcept
{
    return settings.roundRobin && table.hasRoundRobin;
}

void chooseHand(const LayerTable& table, const DetectSettings& settings, PickerState& state, SamplePick& pick) noexcept
{
    // Without random choice or hand switching, the pick keeps its defaults: hand 1, not
    // alternating.
    if (!drawsAtRandom(table, settings) || !settings.handSwitching)
        return;
    const float handFrames = settings.handTimingMs / 1000.0f * static_cast<float>(settings.sampleRate);
    // At 48000 Hz, 200 ms make 9600 frames. A hit 5000 frames after the last one alternates, while
    // one at 9600 or more starts again with hand 1.
    pick.alternating = handFrames > static_cast<float>(state.elapsed);
    pick.hand = pick.alternating && state.lastHand == 1 ? 2 : 1;
}

float shapeVelocity(const DetectSettings& settings, VelocityWindow input, float velocity) noexcept
{
    // Stretches the input window to 0..1, so that 0.5 in a window of 0.2..0.6 becomes 0.75. The
    // divisor cannot be zero, because velocityWindow keeps the two ends apart. With the full
    // window and no curve, a level above 1 passes unchanged.
    if (!input.isFull())
        velocity = std::clamp((velocity - input.lo) / (input.hi - input.lo), 0.0f, 1.0f);
    if (settings.velocityCurve > 0.0f)
        velocity = std::pow(std::clamp(velocity, 0.0f, 1.0f), settings.velocityCurve);
    return velocity;
}

/// The nearest of the rows whose share of the input range reaches into the dynamics window.
std::optional<int> nearestRowInWindow(std::span<const LayerTable::Rung> ladder, const DetectSettings& settings,
                                      float velocity) noexcept
{
    std::optional<std::pair<float, int>> best;
    float lower = 0.0f;
    for (std::size_t i = 0; i < ladder.size(); ++i) {
        // A row's share ends at the input velocity that shapes to the midpoint between its value
        // and the next. Values of 0.2, 0.6 and 1.0 without a curve, over the full input, give
        // borders at 0.4 and 0.8.
        const float upper = i + 1 == ladder.size()
                                ? 1.0f
                                : curvedVelocity(ladder[i].impulse, ladder[i + 1].impulse, settings.velocityCurve,
                                                 settings.dynInputLo, settings.dynInputHi);
        const std::pair candidate(std::abs(ladder[i].impulse - velocity), ladder[i].band);
        // Only a real overlap counts, so a window of no width admits no row. With borders at 0.4
        // and 0.8, a window of 0.5..0.7 leaves just the second row. Pairs compare by distance
        // first, then by the lower band.
        if (std::max(lower, settings.dynWindowLo) < std::min(upper, settings.dynWindowHi) &&
            (!best || candidate < *best))
            best = candidate;
        lower = upper;
    }
    return best ? std::optional(best->second) : std::nullopt;
}

/// The nearest of the rows that have samples and that `admits`; none when there is no such row.
template <typename Admits>
std::optional<int> nearestRow(const LayerTable& table, int column, float velocity, bool customInput,
                              Admits admits) noexcept
{
    std::optional<int> best;
    bool taken = false;
    float bestDistance = 1.0f;
    for (int row = 1; row <= table.bandCount; ++row) {
        if (table.cell(row, column).empty())
            continue;
        const float value = table.impulses[static_cast<std::size_t>(row - 1)];
        if (!admits(value))
            continue;
        // Once some row is admitted the answer is at least row 1, even if no admitted row comes
        // closer than the starting distance of 1.
        best = best.value_or(1);
        const float distance = std::abs(value - velocity);
        // A distance of exactly 1 fails the strict test below. With a custom input range, a
        // velocity of 0 can therefore still reach a lone row of value 1; otherwise row 1 is the
        // answer.
        const bool atFarEnd = customInput && !taken && distance == 1.0f && value >= 0.0f && value <= 1.0f;
        if (distance < bestDistance || atFarEnd) {
            best = row;
            bestDistance = distance;
            taken = true;
        }
    }
    return best;
}

/// None when the dynamics window leaves no row.
std::optional<int> chooseRow(const LayerTable& table, const DetectSettings& settings, float level, int column) noexcept
{
    if (!settings.initFlag || table.bandCount < 2)
        return 1;

    const auto input = velocityWindow(settings.dynInputLo, settings.dynInputHi);
    const float velocity = shapeVelocity(settings, input, level);
    const float lo = settings.dynWindowLo;
    const float hi = settings.dynWindowHi;
    const bool fullWindow = lo == 0.0f && hi >= 1.0f;
    // A valid partial window is binding: if it leaves no row, the hit gets no sample. A reversed
    // or negative window is ignored and falls through to the search over all rows.
    if (!fullWindow && lo >= 0.0f && lo <= hi)
        return nearestRowInWindow(table.ladderOf(column), settings, velocity);

    const auto inWindow = [=](float value) { return fullWindow && value >= lo && value <= hi; };
    if (const auto row = nearestRow(table, column, velocity, !input.isFull(), inWindow))
        return row;
    return nearestRow(table, column, velocity, !input.isFull(), [](float) { return true; }).value_or(1);
}

/// Fills in the position and the sample of a pick whose hand and row are settled.
void chooseInCell(std::span<const int> cell, bool atRandom, PickerState& state, SamplePick& pick) noexcept
{
    const int size = static_cast<int>(cell.size());
    // The first hand gets the odd sample: of five, hand 1 draws from 1 to 3 and hand 2 from 4 to
    // 5. A single sample serves both hands.
    const int firstHalf = (size + 1) / 2;
    const bool halved = pick.alternating && size > 1;
    const int first = halved && pick.hand == 2 ? firstHalf + 1 : 1;
    const int last = halved && pick.hand == 1 ? firstHalf : size;
    const auto take = [&](int position) {
        pick.position = position;
        pick.sampleId = position <= size ? cell[static_cast<std::size_t>(position - 1)] : 0;
    };

    // An empty cell ends here with position 1 and sample 0, and lastRandomId stays as it was.
    if (!atRandom || cell.empty())
        return take(first);
    // Draws again while the sample repeats the last random one. The limit ends the loop where
    // there is no other choice, as in a cell with one sample, which then simply repeats.
    for (int draw = 0; draw < mostDraws; ++draw) {
        take(first + state.rng.uniform(last - first));
        if (pick.sampleId != state.lastRandomId)
            break;
    }
    state.lastRandomId = pick.sampleId;
}

void remember(PickerState& state, const SamplePick& pick) noexcept
{
    state.lastPosition = pick.position;
    state.lastSampleId = pick.sampleId;
}

} // namespace

VelocityWindow velocityWindow(float low, float high) noexcept
{
    // std::clamp would let a NaN through, so such values are caught first.
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    // The upper end is settled first, so that the bound for the lower end cannot fall below 0. A
    // range of 0.5..0.5 becomes about 0.469..0.5.
    const float hi = std::clamp(high, narrowestWindow, 1.0f);
    return {std::clamp(low, 0.0f, hi - narrowestWindow), hi};
}

float curvedVelocity(float a, float b, float power, float low, float high) noexcept
{
    // Undoes shapeVelocity for the midpoint of two rows. Values 0.2 and 0.3 meet at 0.25; a power
    // of 2 turns that into 0.5, and an input window of 0.2..0.6 into 0.4.
    float middle = std::clamp((a + b) * 0.5f, 0.0f, 1.0f);
    if (power > 0.0f)
        middle = std::pow(middle, 1.0f / power);
    const auto window = velocityWindow(low, high);
    return window.lo + (window.hi - window.lo) * middle;
}

int SamplePicker::defaultArticulation(const LayerTable& table, const DetectSettings& settings) noexcept
{
    // std::clamp requires layerCount() to be at least 1.
    return std::clamp(settings.articulation, 1, table.layerCount());
}

SamplePick SamplePicker::pickForHit(const LayerTable& table, const DetectSettings& settings, PickerState& state,
                                    float velocity, int articulation) noexcept
{
    SamplePick pick;
    // Must come before the two resets below, since it reads the previous hand and the elapsed
    // time.
    chooseHand(table, settings, state, pick);
    state.lastHand = pick.hand;
    state.elapsed = 0;

    const int column = std::clamp(articulation, 1, maxArticulations);
    if (const auto row = chooseRow(table, settings, velocity, column)) {
        pick.row = *row;
        chooseInCell(table.cell(pick.row, column), drawsAtRandom(table, settings), state, pick);
    } else {
        // Position 0 marks that the dynamics window left no row; the sample stays 0.
        pick.position = 0;
    }
    remember(state, pick);
    return pick;
}

SamplePick SamplePicker::pickInColumn(const LayerTable& table, const DetectSettings& settings, PickerState& state,
                                      const SamplePick& previous, int articulation) noexcept
{
    SamplePick pick;
    pick.row = std::max(previous.row, 1);
    pick.alternating = settings.roundRobin && settings.handSwitching && previous.alternating;
    pick.hand = pick.alternating ? std::clamp(previous.hand, 1, 2) : 1;
    const auto cell = table.cell(pick.row, std::clamp(articulation, 1, maxArticulations));
    chooseInCell(cell, drawsAtRandom(table, settings), state, pick);
    // Leaves the state as the previous pick set it. The elapsed time and the last hand are not
    // touched on either path, as this is still the same hit.
    if (pick.sampleId <= 0)
        return previous;
    remember(state, pick);
    return pick;
}

void SamplePicker::adopt(const LayerTable& table, const DetectSettings& settings, PickerState& state,
                         const SamplePick& pick) noexcept
{
    state.lastHand = pick.hand;
    state.elapsed = 0;
    // The next random draw then avoids this sample too.
    if (drawsAtRandom(table, settings))
        state.lastRandomId = pick.sampleId;
    remember(state, pick);
}

} // namespace bt6::engine
