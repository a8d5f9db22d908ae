/*
 * Turns live parameter changes into undo steps by comparing values at the start of a gesture with
 * those at its end. `begin` must run before the first change, because it notes the starting values
 * of the parameters, their section switches and the same ones on the other lanes. While the
 * gesture runs, the refresh and sync calls adjust switches and siblings; committing brings both up
 * to date and builds the action from what differs. Values without a parameter take a parallel path
 * through integer keys and join the same step.
 */
#include "ui/widgets/undo/ParamUndo.h"

#include "ui/widgets/undo/AllLanes.h"

namespace bt6::ui::shell {
namespace {

/// In normalised units.
constexpr float movementTolerance = 1.0e-6f;

// The special cases come first because the general prefixes would also match them:
// "synth.morphhue" would skip the morph switch, and "eq.pre.b1.gain" would get "eq.on" instead of
// "preeq.on".
std::string switchNameFor(std::string_view name)
{
    if (name == "synth.morph" || name == "synth.morphhue" || name == "synth.morphvariation")
        return "synth.morphon";
    if (name.starts_with("eq.pre.b"))
        return "preeq.on";

    // A section's own switch is excluded, so "synth.on" yields nothing. That ends the outward
    // walk, which would otherwise repeat forever.
    for (const std::string section : {"gate.", "eq.", "shaper.", "verb.", "synth.", "preshaper."})
        if (name.starts_with(section) && name != section + "on")
            return section + "on";
    return {};
}

} // namespace

std::string enclosingSwitchId(std::string_view id)
{
    const auto dot = id.find('.');
    if (dot == std::string_view::npos)
        return {};

    const auto name = switchNameFor(id.substr(dot + 1));
    // The lane word and dot are put back, so the result can be passed in again.
    return name.empty() ? name : std::string(id.substr(0, dot + 1)) + name;
}

void setAsGesture(juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}

ParamUndo::ParamUndo(juce::AudioProcessorValueTreeState& tree, UndoHost* undoHost) : host(undoHost), apvts(tree) {}

std::vector<ParamUndo::Parameter*> ParamUndo::switchesAround(const Parameter& parameter) const
{
    std::vector<Parameter*> switches;
    // Innermost first. An id without a parameter is left out, but the walk still goes on from it.
    for (auto id = enclosingSwitchId(parameter.paramID.toStdString()); !id.empty(); id = enclosingSwitchId(id))
        if (auto* sectionSwitch = apvts.getParameter(id))
            switches.push_back(sectionSwitch);
    return switches;
}

std::vector<ParamUndo::Parameter*> ParamUndo::siblingsOf(const Parameter& parameter) const
{
    std::vector<Parameter*> siblings;
    for (const auto& id : siblingLaneParamIds(parameter.paramID.toStdString()))
        if (auto* sibling = apvts.getParameter(id))
            siblings.push_back(sibling);
    return siblings;
}

bool ParamUndo::engagesSection(Parameter& parameter, float value) const
{
    // The value must have left both its start and its default. With a start of 0.7 and a default
    // of 0.5, a move to 0.5 does not engage the section, while 0.6 does. A parameter that is not
    // followed counts as unmoved. The value is passed in because a sibling is judged by its target
    // before that is set.
    return std::abs(value - parameters.startOf(&parameter).value_or(value)) > movementTolerance &&
           std::abs(value - parameter.getDefaultValue()) > movementTolerance;
}

void ParamUndo::begin(const juce::StringArray& ids)
{
    parameters = {[](Parameter* parameter) { return parameter->getValue(); },
                  [](Parameter* parameter, float value) { setAsGesture(*parameter, value); }};
    siblingsAllLanes.reset();
    // Drops the state keys of an earlier gesture, so `beginState` has to come after `begin`.
    beginState({}, {}, {}, {});

    primaries.clear();
    for (const auto& id : ids) {
        if (auto* parameter = apvts.getParameter(id)) {
            primaries.push_back(parameter);
            parameters.addOwn(parameter);
        }
    }
    // Own values and their switches go in before any sibling, because a key already followed is
    // ignored. If the ids name the same parameter on two lanes, both stay own values and neither
    // is overwritten by mirroring.
    for (const auto* primary : primaries)
        for (auto* sectionSwitch : switchesAround(*primary))
            parameters.addOwn(sectionSwitch);

    for (const auto* primary : primaries) {
        for (auto* sibling : siblingsOf(*primary)) {
            parameters.addSibling(sibling);
            for (auto* sectionSwitch : switchesAround(*sibling))
                parameters.addSibling(sectionSwitch);
        }
    }
}

void ParamUndo::refreshChanged()
{
    if (!switchesSectionsOn)
        return;
    for (auto* primary : primaries)
        if (engagesSection(*primary, primary->getValue()))
            for (auto* sectionSwitch : switchesAround(*primary))
                if (sectionSwitch->getValue() < 0.5f)
                    setAsGesture(*sectionSwitch, 1.0f);
}

void ParamUndo::syncSiblings(bool allLanes)
{
    siblingsAllLanes = allLanes;
    // This has to precede `mirror`, which puts siblings back to their noted start; a sibling moved
    // by automation would otherwise jump back.
    parameters.rebaseSiblings();

    std::vector<widgets::GestureValues<Parameter*>::Value> targets;
    for (const auto& [moved, value] : parameters.moved()) {
        // Own switches can appear among the moved values, but only the requested parameters are
        // mirrored. When `allLanes` is false the targets stay empty, and `mirror` returns the
        // siblings it had moved to their starts.
        if (!allLanes || std::ranges::count(primaries, moved) == 0)
            continue;
        for (auto* sibling : siblingsOf(*moved)) {
            targets.push_back({sibling, value});
            // Each sibling is judged by its own start and default, so a lane that already had this
            // value does not get its section switched on.
            if (switchesSectionsOn && engagesSection(*sibling, value))
                for (auto* sectionSwitch : switchesAround(*sibling))
                    targets.push_back({sectionSwitch, 1.0f});
        }
    }

    // Of two targets for one parameter the later holds.
    std::ranges::reverse(targets);
    parameters.mirror(targets);
}

std::unique_ptr<juce::UndoableAction> ParamUndo::makeParamsAction(bool allLanes)
{
    refreshChanged();
    // The empty optional differs from both true and false, so a gesture that was never
    // synchronised is handled here. One already synchronised with this flag is not repeated, so
    // callers must sync after each later move.
    if (siblingsAllLanes != allLanes)
        syncSiblings(allLanes);
    siblingsAllLanes.reset();
    return parameters.settle();
}

void ParamUndo::commit(const juce::String& stepName, bool allLanes)
{
    // Built even without a host, because this also finishes the switches and the mirroring.
    auto action = makeParamsAction(allLanes);
    if (host != nullptr)
        host->record(stepName, std::move(action));
}

void ParamUndo::record(const juce::StringArray& ids, const juce::String& stepName, const std::function<void()>& change)
{
    begin(ids);
    change();
    commit(stepName);
}

void ParamUndo::recordValue(const juce::String& id, const juce::String& stepName, float value)
{
    // An unknown id leaves everything untouched. The conversion is needed because `value` is in
    // the parameter's own unit, while the setter takes 0 to 1.
    if (auto* parameter = apvts.getParameter(id))
        record({id}, stepName, [&] { setAsGesture(*parameter, parameter->convertTo0to1(value)); });
}

void ParamUndo::beginState(std::function<float(int)> getState, std::function<void(int, float)> setState,
                           const std::vector<int>& keys, StateLinks links)
{
    // Without both functions no key is kept, so the empty getter and setter are never called.
    stateKeys = getState && setState ? keys : std::vector<int>();
    states = {std::move(getState), std::move(setState)};
    stateSiblingsAllLanes.reset();
    for (const int key : stateKeys)
        states.addOwn(key);
    linkStateSiblings(std::move(links));
}

void ParamUndo::linkStateSiblings(StateLinks links)
{
    stateLinks = std::move(links);
    if (stateLinks)
        for (const int key : stateKeys)
            for (const int linked : stateLinks(key))
                states.addSibling(linked);
}

void ParamUndo::syncStateSiblings(bool allLanes)
{
    stateSiblingsAllLanes = allLanes;
    states.rebaseSiblings();

    std::vector<widgets::GestureValues<int>::Value> targets;
    // Unlike the parameter targets, these are not reversed: if two moved keys link to the same
    // one, the first holds.
    if (allLanes && stateLinks)
        for (const auto& [key, value] : states.moved())
            for (const int linked : stateLinks(key))
                targets.push_back({linked, value});
    states.mirror(targets);
}

std::unique_ptr<juce::UndoableAction> ParamUndo::makeStateAction(const StateLinks* links)
{
    const bool allLanes = links != nullptr;
    // Links that first arrive at the commit are followed now, before mirroring, so the siblings'
    // untouched values become their undo state.
    if (allLanes && !stateLinks)
        linkStateSiblings(*links);
    if (stateSiblingsAllLanes != allLanes)
        syncStateSiblings(allLanes);
    stateSiblingsAllLanes.reset();
    return states.settle();
}

void ParamUndo::commitWithState(const juce::String& stepName, bool allLanes, const StateLinks* links)
{
    // Both parts settle before the host is checked, so the live values end up the same with or
    // without undo.
    auto paramsAction = makeParamsAction(allLanes);
    auto stateAction = makeStateAction(links);
    if (host == nullptr)
        return;

    // If the parameter part was recorded, the state part joins that step; otherwise it becomes the
    // step itself.
    if (host->record(stepName, std::move(paramsAction)))
        host->append(std::move(stateAction));
    else
        host->record(stepName, std::move(stateAction));
}

} // namespace bt6::ui::shell
