/*
 * Orders a set's toms from low to high and its hi-hats from closed to open, then maps hit zones or
 * classes onto that order. Both orderings clean the choices, try the names, then the measures, and
 * finally fall back on the slot numbers. The result says which method was used. `pickSound` joins
 * the steps for a single class.
 */
#include "sources/names/SoundOrder.h"

#include "dsp/math/UnitRange.h"
#include "dsp/routing/StackRouting.h"
#include "midi/NoteMap.h"
#include "sources/names/PedalArticulations.h"
#include "sources/names/SoundNames.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bt6::ui::edit::tomqub {
namespace {

using Choices = std::vector<SlotChoice>;

/// Two hi-hats change places only when their measures differ by this much, on a logarithmic scale.
constexpr double clearlyMoreOpen = 0.38;

/// The first choice of each valid slot, in slot order.
void normalise(Choices& choices)
{
    // The stable sort keeps the given order among choices of one slot, so `unique`, which only
    // compares neighbours, retains the first.
    std::erase_if(choices, [](const SlotChoice& choice) { return engine::articulationBit(choice.slot) == 0; });
    std::ranges::stable_sort(choices, {}, &SlotChoice::slot);
    choices.erase(std::ranges::unique(choices, {}, &SlotChoice::slot).begin(), choices.end());
}

std::vector<int> slotsOf(const Choices& choices)
{
    std::vector<int> slots;
    for (const auto& choice : choices)
        slots.push_back(choice.slot);
    return slots;
}

/// By rising key, and only the first slot of each key. Empty when some choice has no key.
std::vector<int> slotsByKey(const Choices& choices, const auto& keyOf)
{
    // The map sorts the keys and `try_emplace` ignores a repeated one. A result shorter than
    // `choices` therefore means a tie or a missing key, which callers detect by comparing sizes.
    std::map<double, int> sorted;
    for (const auto& choice : choices) {
        const std::optional<double> key = keyOf(choice);
        if (!key)
            return {};
        sorted.try_emplace(*key, choice.slot);
    }
    std::vector<int> slots;
    for (const auto& [key, slot] : sorted)
        slots.push_back(slot);
    return slots;
}

std::vector<int> tomsByName(const Choices& choices)
{
    using Kind = TomNameGuess::Kind;
    auto bySize = slotsByKey(choices, [](const SlotChoice& choice) { return guessTomName(choice.name).inches; });
    // A larger tom is lower, so 10, 12 and 16 inches become 16, 12, 10.
    std::ranges::reverse(bySize);
    if (!bySize.empty())
        return bySize;

    // "Tom 1" says nothing about where it lies against "Rack" or "High".
    const auto has = [&](Kind kind) {
        return std::ranges::any_of(choices, [kind](const SlotChoice& choice) { return guessTomName(choice.name).kind == kind; });
    };
    // Numbered toms may stand beside floor toms, whose keys all lie below theirs.
    if (has(Kind::None) || (has(Kind::Numbered) && (has(Kind::Rack) || has(Kind::HeightOnly))))
        return {};
    return slotsByKey(choices, [](const SlotChoice& choice) { return guessTomName(choice.name).pitchKey; });
}

// An insertion sort, because "clearly more open" is not transitive and so unfit as a comparator
// for `std::sort`. Openness 0.5 and 0.6 have keys 0.69 and 0.92, too close to swap; 0.5 and 0.7,
// with 0.69 and 1.20, do swap. The floor of 0.0001 keeps the logarithm finite at openness 1.
void sortByClearOpenness(Choices& choices)
{
    const auto keyOf = [](const SlotChoice& choice) { return -std::log(std::max(1.0 - choice.measure, 0.0001)); };
    for (std::size_t next = 1; next < choices.size(); ++next)
        for (auto i = next; i > 0 && keyOf(choices[i - 1]) - keyOf(choices[i]) > clearlyMoreOpen; --i)
            std::swap(choices[i - 1], choices[i]);
}

} // namespace

Choices slotChoices(std::span<const std::string> names, engine::ArticulationMask usable, std::span<const float> measures)
{
    Choices choices;
    for (int i = 0; i < std::ssize(names); ++i)
        if ((usable & engine::articulationBit(i + 1)) != 0)
            choices.push_back({i + 1, names[i], i < std::ssize(measures) ? measures[i] : -1.0f});
    return choices;
}

SoundOrder orderToms(Choices choices)
{
    normalise(choices);
    if (choices.empty())
        return {};

    if (choices.size() > 1) {
        if (auto slots = tomsByName(choices); !slots.empty())
            return {slots, OrderMethod::Names};
        auto slots = slotsByKey(choices, [](const SlotChoice& choice) {
            // Besides unmeasured pitches, this bars NaN, which would break the map's ordering.
            return std::isfinite(choice.measure) && choice.measure > 0.0f ? std::optional(choice.measure) : std::nullopt;
        });
        // One missing pitch or two equal ones rule out the measures for the whole set.
        if (slots.size() == choices.size())
            return {slots, OrderMethod::Measures};
    }
    // Slots are ascending here, and the lowest slot is taken as the highest tom: 1, 2, 3 becomes
    // 3, 2, 1.
    std::ranges::reverse(choices);
    return {slotsOf(choices), OrderMethod::Fallback};
}

SoundOrder orderHatRungs(Choices choices, bool excludePedals, engine::ArticulationMask excludeMask)
{
    const auto isPedal = [excludeMask](const SlotChoice& choice) {
        return sources::hasPedalWord(choice.name) || (excludeMask & engine::articulationBit(choice.slot)) != 0;
    };
    // If there are only pedal sounds they stay, so the filter never empties a set.
    if (excludePedals && !std::ranges::all_of(choices, isPedal))
        std::erase_if(choices, isPedal);
    normalise(choices);
    if (choices.size() < 2)
        return {slotsOf(choices), choices.empty() ? OrderMethod::None : OrderMethod::Fallback};

    auto slots = slotsByKey(choices, [](const SlotChoice& choice) { return hatPositionOfName(choice.name); });
    // Names decide only if each hi-hat has a position and no two share one.
    if (slots.size() == choices.size())
        return {slots, OrderMethod::Names};
    if (!std::ranges::all_of(choices, [](float measure) { return std::isfinite(measure) && measure >= 0.0f; }, &SlotChoice::measure))
        return {slotsOf(choices), OrderMethod::Fallback};
    // `normalise` left the choices in slot order, which hi-hats of similar openness keep.
    sortByClearOpenness(choices);
    return {slotsOf(choices), OrderMethod::Measures};
}

std::array<std::uint8_t, 4> assignTomZones(std::span<const int> lowToHigh, const std::array<int, 4>& hitsPerZone)
{
    const int count = static_cast<int>(lowToHigh.size());
    if (count == 0)
        return {};

    int total = 0;
    for (const int hits : hitsPerZone)
        total += std::max(hits, 0);
    // A zone counts as occupied from 5% of the hits, rounded up, and at least 2: that is 5 of 100,
    // but 2 of 10.
    const int fewestHits = std::max((total + 19) / 20, 2);
    std::vector<int> occupied;
    for (int zone = 0; zone < 4; ++zone)
        if (hitsPerZone[zone] >= fewestHits)
            occupied.push_back(zone);

    // Positions in the low-to-high list: 0, 0, 1, 1 for two toms, 0, 1, 1, 2 for three and 0, 1,
    // 2, 3 for four.
    const std::array spread{0, (2 * count + 1) / 6, (4 * count - 1) / 6, count - 1};
    std::array<std::uint8_t, 4> routes{};
    for (int zone = 0; zone < 4; ++zone) {
        // A tie goes to the lower zone. With two toms and hits in zones 1 and 3, zones 0 to 2 get
        // the lower tom and zone 3 the higher. If nothing is occupied, `nearest` is the end
        // iterator and goes unused, since `count` is at least 1.
        const auto nearest = std::ranges::min_element(occupied, {}, [zone](int other) { return std::abs(other - zone); });
        routes[zone] = static_cast<std::uint8_t>(lowToHigh[std::ssize(occupied) == count ? nearest - occupied.begin() : spread[zone]]);
    }
    return routes;
}

std::array<int, 4> tomHitsPerZone(std::span<const float> pitchesHz, const std::array<float, 3>& splitsHz)
{
    std::array<int, 4> counts{};
    for (const float pitchHz : pitchesHz)
        if (pitchHz > 0.0f)
            ++counts[static_cast<std::size_t>(dsp::zoneOfValue(pitchHz, splitsHz))];
    return counts;
}

int pickSound(const ClassSounds& sounds, int classIndex, bool hiHat)
{
    const auto choices = slotChoices(sounds.names, sounds.usable, sounds.measures);
    // The hi-hat has three classes, the toms four.
    if (choices.empty() || classIndex < 0 || classIndex >= (hiHat ? 3 : 4))
        return 0;
    if (!hiHat)
        return assignTomZones(orderToms(choices).slots)[classIndex];

    const auto splits = midi::NoteMap().hatSplits;
    const engine::StackRouting routing{.mode = engine::StackRouting::Mode::HiHat, .splits = {splits[0], splits[1]}};
    const auto rungs = orderHatRungs(choices, sounds.excludePedals, sounds.pedalMask).slots;
    // `rungs` cannot be empty here: `choices` is not, and the pedal filter leaves at least one.
    return rungs[routing.layerForVelocity(static_cast<int>(rungs.size()), routing.splitRange(classIndex))];
}

} // namespace bt6::ui::edit::tomqub
