/*
 * Turns hits taken for toms into snares where their spectra lie close enough, in three phases that
 * `step` runs in turn. Spectral clusters become groups, each group gets a profile and mean
 * classes, and five passes then go over the groups. The first two passes gather evidence from all
 * groups before the later ones act on it. A change goes into the group, where later comparisons
 * see it, and into the caller's rows. `relabelled` and `search` keep the place between slices.
 */
#include "ui/edit/similar/HitGroupStage.h"

namespace bt6::ui::edit {
namespace {

constexpr std::uint64_t unitsPerDescription = 1024;

constexpr float likelyTom = 0.5f;
constexpr float certainTom = 0.95f;
constexpr double snareReach = 0.08;
constexpr double snareReachOfCertainTom = 0.06;
constexpr double clearMargin = 0.01;

} // namespace

HitGroupStage::HitGroupStage(std::span<map::HitSpectrum> hitRows)
    : rows(hitRows), spectral(HitClusterer::bySpectrum(hitRows))
{}

bool HitGroupStage::step(std::uint64_t budget)
{
    if (spectral) {
        if (!spectral->run(budget))
            formGroups();
        return true;
    }

    if (described < groups.size()) {
        // At least one group is described however small the budget, so that the slice gets on:
        // 8192 units pay for eight groups, 500 for one.
        const auto end = std::min(groups.size(), described + std::max<std::size_t>(1, budget / unitsPerDescription));
        while (described < end)
            describe(groups[described++]);
        return true;
    }

    relabel(budget);
    return relabelled < passCount * groups.size();
}

float HitGroupStage::progress() const noexcept
{
    constexpr float grouping = 0.35f, describing = 0.1f, relabelling = 0.1f;
    if (spectral)
        return grouping * spectral->progress();

    const auto count = static_cast<float>(groups.size());
    // The shares add up to 0.55, where `HitSimilarity::progress` lets its clustering begin, so the
    // two have to change together.
    return grouping + describing * static_cast<float>(described) / count +
           relabelling * static_cast<float>(relabelled) / (passCount * count);
}

void HitGroupStage::formGroups()
{
    auto clusters = spectral->clusters();
    // Relabelling works in place, so the order of the groups can affect the outcome. Sorting ties
    // that order to the members.
    std::ranges::sort(clusters);
    for (auto& members : clusters)
        groups.push_back({std::move(members)});
    spectralWork = spectral->distanceCount();
    spectral.reset();
}

void HitGroupStage::describe(HitGroup& group)
{
    const auto addShare = [count = static_cast<float>(group.members.size())](float sum, float value) {
        return sum + value / count;
    };

    group.profile = medianProfile(rows, group.members);
    for (const auto member : group.members) {
        refineUncertainClasses(rows[member]);
        std::ranges::transform(group.embedding, embedding(rows[member]), group.embedding.begin(), addShare);
        std::ranges::transform(group.classes, classes(rows[member]), group.classes.begin(), addShare);
    }
    scaleToUnitLength(group.embedding);
}

void HitGroupStage::relabel(std::uint64_t budget)
{
    // One counter covers pass and group: with 4 groups, 9 is pass 2 (`RelabelGroups`), group 1.
    // Returning on an empty budget skips the loop's step, so `search` survives and the next slice
    // goes on at the same target.
    for (; relabelled < passCount * groups.size(); ++relabelled, search = {}) {
        const auto pass = static_cast<Pass>(relabelled / groups.size());
        auto& group = groups[relabelled % groups.size()];
        if (!takesPart(pass, group))
            continue;

        for (; search.position < groups.size(); ++search.position, --budget) {
            if (budget == 0)
                return;
            if (const auto& target = groups[search.position]; target.members.size() >= 2)
                compare(pass, group, target);
        }
        // In the first two passes `search.snareDistance` is still infinite, so this changes
        // nothing.
        adoptNearestSnare(pass, group);
    }
}

bool HitGroupStage::takesPart(Pass pass, const HitGroup& group) noexcept
{
    if (group.classes[HitClass::Tom] <= likelyTom)
        return false;
    return pass < Pass::RelabelGroups ||
           (!group.keptAsTom && (group.members.size() == 1) == (pass == Pass::RelabelSingles));
}

void HitGroupStage::compare(Pass pass, HitGroup& group, const HitGroup& target) noexcept
{
    const auto targetClass = confidentClass(target.classes);
    if (!targetClass)
        return;

    const double distance = cosineDistance(group.profile, target.profile);
    if (pass == Pass::MeasureSnareDistance) {
        if (targetClass == HitClass::Snare)
            group.nearestSnare = std::min(group.nearestSnare, distance);
    } else if (pass == Pass::KeepTrueToms) {
        const bool isTrueTom = targetClass == HitClass::Tom && target.nearestSnare > snareReach;
        // With a snare at 0.05 and a true tom at 0.03 the group stays a tom, as 0.05 > 0.04. The
        // group itself is left out, since it would vouch for itself at distance 0.
        group.keptAsTom |= &target != &group && isTrueTom && group.nearestSnare > distance + clearMargin;
    } else if (targetClass == HitClass::Snare && distance < search.snareDistance) {
        search.snareDistance = distance;
        search.snare = &target;
    } else if (targetClass == HitClass::Kick || targetClass == HitClass::Tom) {
        search.otherDistance = std::min(search.otherDistance, distance);
    }
}

void HitGroupStage::adoptNearestSnare(Pass pass, HitGroup& group) noexcept
{
    const bool single = pass == Pass::RelabelSingles;
    const double reach = single && group.classes[HitClass::Tom] >= certainTom ? snareReachOfCertainTom : snareReach;
    // A single changes only if a kick or tom was there to compare with: for a snare at 0.05,
    // another drum at 0.07 lets it change, one at 0.055 does not.
    const bool isClearlyNearest =
        search.otherDistance < far && search.otherDistance >= search.snareDistance + clearMargin;
    if (search.snareDistance > reach || (single && !isClearlyNearest))
        return;

    group.embedding = search.snare->embedding;
    group.classes = search.snare->classes;
    for (const auto member : group.members) {
        std::ranges::copy(group.embedding, embedding(rows[member]).begin());
        std::ranges::copy(group.classes, classes(rows[member]).begin());
    }
}

} // namespace bt6::ui::edit
