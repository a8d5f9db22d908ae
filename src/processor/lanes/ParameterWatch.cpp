/*
 * Compares each watched parameter with the value last seen and gathers the differences into marks
 * by group. The constructor ties every parameter to its mark once, and takeChanges hands the marks
 * over and clears them.
 */
#include "processor/lanes/ParameterWatch.h"

#include "core/Utf8.h"
#include "processor/lanes/PanelValues.h"

namespace bt6 {

ParameterWatch::ParameterWatch(const params::ParameterTree& tree)
{
    for (const auto& spec : params::kParamSpecs) {
        if (bool* mark = markFor(spec)) {
            const auto* value = tree.getRawParameterValue(core::utf8(spec.id));
            // Starts from the present value, so that the first takeChanges reports only what has
            // moved since construction.
            watched.push_back({value, *value, mark});
        }
    }
}

bool* ParameterWatch::markFor(const params::ParamSpec& spec)
{
    if (core::isLane(spec.lane) && isLanePanelSuffix(spec.suffix()))
        return &changes.lanePanel[spec.lane];
    if (core::isLane(spec.lane) && params::isStackFamily(spec.suffix()))
        return &changes.stackSlots[spec.lane];
    if (spec.suffix() == "art.auto" || params::isSplitFamily(spec.suffix()) || spec.id == "midi.hatcc.on")
        return &changes.articulation;
    if (spec.id.starts_with("global.autohh."))
        return &changes.autoHat;
    // A parameter that fits no group gets null and is not watched.
    return spec.id.starts_with("pmix.") && spec.id.ends_with(".gain") ? &changes.pluginMix : nullptr;
}

ParameterWatch::Changes ParameterWatch::takeChanges()
{
    for (auto& [value, seen, mark] : watched) {
        // A value that moved and came back between two calls goes unnoticed.
        const float now = value->load(std::memory_order_relaxed);
        *mark |= std::exchange(seen, now) != now;
    }
    // The marks are cleared in place: the pointers in `watched` lead into this member and stay
    // valid.
    return std::exchange(changes, {});
}

} // namespace bt6
