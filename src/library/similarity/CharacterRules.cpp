/*
 * Sorts a sound into characters of its drum class by six hand-readable rules per class, and
 * returns them as a bit mask. A rule joins up to three threshold conditions, and judgeRules
 * reduces it to one number, its violation: the largest amount by which a condition is missed, or 0
 * when all are met. One visitor collects the rules with violation 0, another finds the least
 * violated, and characterBits turns to the second only when the first finds none.
 */
#include "library/similarity/CharacterRules.h"

#include "library/features/FeatureIndex.h"
#include "library/similarity/FittedTables.h"

#include <algorithm>
#include <limits>

namespace bt6::lib {

namespace {

using namespace feature;

/// A sum of standardised features, or the difference of two raw ones.
struct Term {
    std::array<Index, 3> indices{};
    std::size_t count = 0;
    bool isRawDifference = false;

    // Standardised values depend on the space of the drum class, so one sound gives different
    // values under different classes. A raw difference ignores the space and uses the first two
    // indices only.
    double valueFor(const FeatureVector& features, const FeatureSpace& space) const
    {
        if (isRawDifference)
            return features[indices[0]] - features[indices[1]];
        double sum = 0.0;
        for (std::size_t i = 0; i < count; ++i)
            sum += space.standardised(features, indices[i]);
        return sum;
    }
};

/// The default one always holds.
struct Condition {
    Term term{};
    double threshold = 0.0;
    double direction = 0.0; ///< 1 for at least, -1 for at most.
};

// WhileRinging takes a rule out entirely when the sound does not ring, both as a match and as the
// nearest.
enum class Use {
    Always,
    WhileRinging,
    OnlyIfMet, ///< Never as the nearest rule.
};

struct Rule {
    Use use;
    std::array<Condition, 3> conditions;
};

using RuleSet = std::array<Rule, 6>;

// With several indices the standardised values are added, so one can make up for another: 0.5 and
// -0.3 give 0.2, which meets a threshold of 0. More than three do not fit the term and fail to
// compile.
constexpr Term z(auto... indices)
{
    return {{indices...}, sizeof...(indices)};
}

constexpr Term rawDifference(Index minuend, Index subtrahend)
{
    return {{minuend, subtrahend}, 2, true};
}

// Compares nothing; it records the inequality, so that the tables below read like formulas.
constexpr Condition operator>=(Term term, double threshold)
{
    return {term, threshold, 1.0};
}

constexpr Condition operator<=(Term term, double threshold)
{
    return {term, threshold, -1.0};
}

// A rule's place in its table is its bit in the mask: the first gives 1, the sixth 32. Reordering
// rows changes what a mask means. The thresholds of z terms are in the units of the class's
// feature space and hold only together with it.
constexpr RuleSet kickRules{{
    {Use::Always, {z(Share30) >= 0.6524042490804518, rawDifference(Share30, Share80) >= 0.10623772710611956}},
    {Use::Always, {z(Share80) >= -0.04205852103041538, z(EarlyEnergyShare) >= -0.37191091050385083, z(DecayTime) <= 1.2341405877485507}},
    {Use::Always, {z(EarlyCentroid) >= 0.5972929890825607, z(Share2500) >= 0.34164433885118795}},
    {Use::Always, {z(Share300) >= 0.6368636485820474}},
    {Use::Always, {z(DecayTime) <= -0.5843509776014689, z(EnergyBalance) <= -0.11815184582987849}},
    {Use::WhileRinging, {z(DecayTime) >= -0.0041318789294781414, z(Share30, Share80) >= 0.0}},
}};

constexpr RuleSet snareRules{{
    {Use::Always, {z(EarlyEnergyShare) >= -0.16912139991146113, z(EarlyCentroid) >= -0.17454468604346676}},
    {Use::Always, {z(Share150) >= 0.5056471845761938, z(BandPeak) <= -0.19763968448594196}},
    {Use::Always, {z(Share5000, Share10000) >= 0.5415392983413372, z(LateFlatness) >= -0.09732907886271136}},
    {Use::WhileRinging, {z(LowPeakProminence) >= -0.1409382246061819, z(DecayTime) >= -0.386774752183822, z(LateFlatness) <= 0.18840871790311992}},
    {Use::Always, {z(DecayTime) <= -0.5829392315877576, z(EnergyBalance) <= -0.1832514448853688}},
    {Use::OnlyIfMet, {z(BandPeak) >= -0.068882740296425, z(BandPeakProminence) >= -0.2979783884538396, z(BandDecay) <= -0.1229832171887831}},
}};

// The third and fourth rules share one roughness threshold from opposite sides, so only a sound
// exactly on it can meet that condition in both.
constexpr RuleSet hiHatRules{{
    {Use::Always, {z(DecayTime) <= -0.9811518978706355}},
    {Use::Always, {z(DecayTime) >= -0.6493146369186228, z(EnergyBalance) >= -2.688553461375162}},
    {Use::WhileRinging, {z(DecayTime) >= -0.7977681483971548, z(DecayTime) <= -0.4440994886982993, z(DecayRoughness) >= -0.9572358776976027}},
    {Use::Always, {z(EarlyCentroid) >= 1.7462868535793088, z(EarlyEnergyShare) >= -0.802943553898468, z(DecayRoughness) <= -0.9572358776976027}},
    {Use::Always, {z(MeanCentroid) <= 1.5931291651834285}},
    {Use::Always, {z(MeanFlatness) >= 2.8590437896806185, z(Share300, Share600) >= 0.011089501742412244}},
}};

constexpr RuleSet tomRules{{
    {Use::Always, {z(BandPeak) <= -0.765928303731308}},
    {Use::Always, {z(BandPeak) >= 0.7444955223106894}},
    {Use::WhileRinging, {z(DecayTime) >= 0.8425308742628606, z(Share30, Share80, Share150) >= 0.0}},
    {Use::Always, {z(DecayTime) <= 0.2244598116881908, z(EarlyCentroid) <= 0.4174429500199062, z(EnergyBalance) <= 0.36988318130531317}},
    {Use::Always, {z(EarlyEnergyShare) >= -0.15968432489371162, z(EarlyCentroid) >= 0.17645922833530414}},
    {Use::WhileRinging, {z(LowPeakProminence) >= -0.016492745741990746, z(DecayTime) >= -0.050238438344995744, z(LateFlatness) <= 0.20250489337042743}},
}};

constexpr RuleSet cymbalRules{{
    {Use::Always, {z(EarlyEnergyShare) >= -0.560912652447837, z(EarlyFlatness) <= 0.3792278111767957, z(EnergyBalance) <= 0.5398651546930078}},
    {Use::WhileRinging, {z(EnergyBalance) >= 0.3860452483812276, z(LateFlatness) >= -0.31696161339830387, z(DecayTime) >= 0.4467062628403263}},
    {Use::Always, {z(MeanCentroid) <= -0.6326145135278926}},
    {Use::WhileRinging, {z(LateCentroid) >= 0.03200653261686172, z(DecayTime) >= 0.4467062628403263}},
    {Use::Always, {z(MeanFlatness) >= -0.12847844301997052, z(DecaySlope) <= 0.2796186914846267}},
    {Use::Always, {z(DecayTime) <= -1.166512490917126}},
}};

// Indexed by the numeric value of DrumType, so the order here must follow that of the enum, as
// must classTables.
constexpr std::array<RuleSet, drumClassCount> rulesByType{kickRules, snareRules, hiHatRules, tomRules, cymbalRules};

bool isRinging(const FeatureVector& features)
{
    // Compared with the raw decay time, not the standardised one. A slope and roughness that are
    // both exactly 0 count as not ringing, however long the decay.
    constexpr double shortestRingSeconds = 0.05;
    return features[DecayTime] >= shortestRingSeconds &&
           (features[DecaySlope] != 0.0 || features[DecayRoughness] != 0.0);
}

/// Calls `visit(number, rule, violation)` for each rule that takes part. A rule holds when its violation is 0.
void judgeRules(const FeatureVector& features, DrumType type, const auto& visit)
{
    // For a type that is no drum class nothing is visited: the mask stays 0 and the nearest rule
    // -1.
    if (!isDrumClass(type))
        return;

    const auto row = static_cast<std::size_t>(type);
    for (int number = 0; number < std::ssize(rulesByType[row]); ++number) {
        const Rule& rule = rulesByType[row][number];
        if (rule.use == Use::WhileRinging && !isRinging(features))
            continue;
        double violation = 0.0;
        for (const auto& [term, threshold, direction] : rule.conditions)
            violation = std::max(violation, direction * (threshold - term.valueFor(features, classTables[row].space)));
        visit(number, rule, violation);
    }
}

} // namespace

std::uint32_t matchArticulationRules(const FeatureVector& features, DrumType type) noexcept
{
    std::uint32_t mask = 0;
    judgeRules(features, type, [&](int number, const Rule&, double violation) {
        // The exact comparison holds because violation starts at 0.0 and only a greater value
        // replaces it.
        if (violation == 0.0)
            mask |= 1u << number;
    });
    return mask;
}

int nearestArticulationRule(const FeatureVector& features, DrumType type) noexcept
{
    int nearest = -1;
    double least = std::numeric_limits<double>::infinity();
    judgeRules(features, type, [&](int number, const Rule& rule, double violation) {
        // Being strictly less, a later rule with an equal violation does not replace an earlier
        // one, so ties go to the lower number.
        if (rule.use != Use::OnlyIfMet && violation < least) {
            least = violation;
            nearest = number;
        }
    });
    return nearest;
}

std::uint32_t characterBits(const FeatureVector& features, DrumType type) noexcept
{
    // Several bits can be set when rules are met, but the fallback sets just one: nearest rule 3
    // gives 8. A caller cannot tell from the mask alone whether a single bit was a match or only
    // the nearest.
    if (const std::uint32_t mask = matchArticulationRules(features, type); mask != 0)
        return mask;
    const int nearest = nearestArticulationRule(features, type);
    // The test for a negative number comes first, as shifting by -1 is undefined.
    return nearest < 0 ? 0 : 1u << nearest;
}

} // namespace bt6::lib
