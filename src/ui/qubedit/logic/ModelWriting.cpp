/*
 * Writes edits so that untouched values keep their stored form, and checks and compacts the
 * definitions that samples refer to. The setters assign an optional field only when its effective
 * value differs. checkGroupDefinitions works on a copy: it counts references, validates ids, drops
 * unused definitions, renumbers the groups and rebuilds the histograms. Validation has to come
 * first, since the renumbering looks up a sample's group without a fallback.
 */
#include "ui/qubedit/logic/ModelWriting.h"

#include "format/cbor/Writer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace bt6::ui::qubedit::logic {
namespace {

using Counts = std::map<std::uint64_t, std::uint64_t>;

struct Usage {
    Counts groups, articulations, layers;
};

// An absent reference counts for its default, which is group 1 or the first defined articulation
// or layer, so a definition that samples use only by default is not dropped as unused.
Usage countReferences(const fmt::Qub6Model& m)
{
    const std::uint64_t firstArticulation = m.mtad.articulations.empty() ? 1 : m.mtad.articulations.front().id;
    const std::uint64_t firstLayer = m.mtad.layers.empty() ? 1 : m.mtad.layers.front().id;
    Usage usage;
    for (const fmt::SmplEntry& entry : m.samples) {
        ++usage.groups[entry.dynamics_band.value_or(1)];
        ++usage.articulations[entry.articulation_id.value_or(firstArticulation)];
        ++usage.layers[entry.layer_id.value_or(firstLayer)];
    }
    return usage;
}

// Ids must be nonzero and unique, and referenced ids must be defined. An empty list passes only
// when nothing is referenced: a single sample without a group already counts under 1 and needs a
// group 1 to exist.
template <class Definitions, class IdOf>
bool definitionsHold(const Definitions& definitions, const Counts& referenced, const IdOf& idOf)
{
    std::set<std::uint64_t> ids;
    for (const auto& definition : definitions)
        if (idOf(definition) == 0 || !ids.insert(idOf(definition)).second)
            return false;
    return std::all_of(referenced.begin(), referenced.end(), [&](const auto& r) { return ids.contains(r.first); });
}

template <class Definitions, class IdOf>
std::uint64_t dropUnused(Definitions& definitions, const Counts& referenced, const IdOf& idOf)
{
    const auto before = definitions.size();
    std::erase_if(definitions, [&](const auto& definition) { return !referenced.contains(idOf(definition)); });
    return before - definitions.size();
}

fmt::Histogram histogramOf(const Counts& counts)
{
    fmt::Histogram histogram;
    for (const auto& [id, count] : counts)
        histogram.push_back({id, count});
    return histogram;
}

} // namespace

void setIfChanged(std::optional<std::uint64_t>& field, std::uint64_t value, std::uint64_t fallback)
{
    // With a fallback of 1, an absent field given 1 stays absent and one given 2 is stored. A
    // present 2 given 1 becomes a present 1; the field is not cleared.
    if (value != field.value_or(fallback))
        field = value;
}

void setIfChanged(std::optional<double>& field, double value, double fallback)
{
    // The comparison is exact, without a tolerance, so the smallest difference is stored.
    const double current = field.value_or(fallback);
    if (std::isnan(current) || std::isnan(value) || current != value)
        field = value;
}

void setIfChanged(std::optional<bool>& field, bool value)
{
    if (value != field.value_or(false))
        field = value;
}

std::optional<std::string> presentText(std::string text)
{
    // An empty text becomes a present, empty value, not an absent one.
    return std::optional<std::string>{std::move(text)};
}

std::size_t eraseGroupLevelKey(fmt::MetaEntries& extensions)
{
    return std::erase_if(extensions, [](const fmt::MetaEntry& e) { return e.key == groupLevelKey; });
}

void sortExtensions(fmt::MetaEntries& extensions)
{
    // Stable, so entries that share a key keep their order.
    std::stable_sort(extensions.begin(), extensions.end(),
                     [](const fmt::MetaEntry& a, const fmt::MetaEntry& b) { return a.key < b.key; });
}

void setSortLockKey(fmt::SmplEntry& entry, bool locked)
{
    // Erased even when locking, so that repeated calls leave one entry for the key.
    std::erase_if(entry.extras, [](const fmt::MetaEntry& e) { return e.key == sortLockKey; });
    if (locked)
        entry.extras.push_back({sortLockKey, fmt::cbor::encodeBool(true)});
    sortExtensions(entry.extras);
}

fmt::Result<GroupCompaction> checkGroupDefinitions(const fmt::Qub6Model& m)
{
    const Usage usage = countReferences(m);
    const auto groupIndex = [](const fmt::DynamicsEntry& d) { return d.band; };
    const auto definitionId = [](const auto& d) { return d.id; };
    if (!definitionsHold(m.mtad.dynamics, usage.groups, groupIndex) ||
        !definitionsHold(m.mtad.articulations, usage.articulations, definitionId) ||
        !definitionsHold(m.mtad.layers, usage.layers, definitionId))
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "duplicate or missing group definition");

    GroupCompaction result{.model = m};
    fmt::Qub6Model& copy = result.model;
    // Dropping keeps the order of the rest. A first articulation or layer that samples reach by
    // default is in use, so it stays first and an absent id still means the same definition.
    result.removedGroups = dropUnused(copy.mtad.dynamics, usage.groups, groupIndex);
    result.removedArticulations = dropUnused(copy.mtad.articulations, usage.articulations, definitionId);
    result.removedLayers = dropUnused(copy.mtad.layers, usage.layers, definitionId);

    std::stable_sort(copy.mtad.dynamics.begin(), copy.mtad.dynamics.end(),
                     [](const auto& a, const auto& b) { return a.band < b.band; });
    // Closes the gaps: groups 2, 5 and 9 with 5 unused become 1 and 2, and groupMap holds 2 to 1
    // and 9 to 2.
    for (std::size_t i = 0; i < copy.mtad.dynamics.size(); ++i) {
        result.groupMap[copy.mtad.dynamics[i].band] = i + 1;
        copy.mtad.dynamics[i].band = i + 1;
    }
    for (fmt::SmplEntry& entry : copy.samples) {
        const std::uint64_t renumbered = result.groupMap.at(entry.dynamics_band.value_or(1));
        // A sample without a group counts as 1, the lowest valid index, which maps to 1, so its
        // field stays absent.
        if (entry.dynamics_band || renumbered != 1)
            entry.dynamics_band = renumbered;
    }
    if (copy.summ.present) {
        // Counted again because the first usage still has the old group numbers.
        const Usage recounted = countReferences(copy);
        copy.summ.band_histogram = histogramOf(recounted.groups);
        copy.summ.articulation_histogram = histogramOf(recounted.articulations);
        copy.summ.layer_histogram = histogramOf(recounted.layers);
    }
    return result;
}

} // namespace bt6::ui::qubedit::logic
