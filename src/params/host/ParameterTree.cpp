#include "params/host/ParameterTree.h"

#include "core/Utf8.h"

namespace bt6::params {
namespace {

/// Whether `held` is what the tree holds once it was given `value`. A value reaches it through the normalised range,
/// once as a default and twice when it is set, and each trip may move it by a rounding error.
bool standsFor(const juce::RangedAudioParameter& parameter, float held, float value)
{
    const auto trip = [&](float plain) { return parameter.convertFrom0to1(parameter.convertTo0to1(plain)); };
    return held == value || held == trip(value) || held == trip(trip(value));
}

/// A parameter at its default reads as exactly the catalogue's default.
std::optional<float> plainValue(const ParameterTree& tree, std::string_view id)
{
    const auto key = core::utf8(id);
    const auto* parameter = tree.getParameter(key);
    if (!parameter)
        return std::nullopt;
    const float held = *tree.getRawParameterValue(key), initial = defaultValueOf(id);
    return standsFor(*parameter, held, initial) ? initial : held;
}

/// The child in which JUCE keeps a parameter, made when it is missing.
juce::ValueTree childFor(juce::ValueTree& state, const juce::String& id)
{
    auto child = state.getChildWithProperty("id", id);
    if (!child.isValid()) {
        child = juce::ValueTree("PARAM", {{"id", id}});
        state.appendChild(child, nullptr);
    }
    return child;
}

} // namespace

float valueOr(const ParameterTree& tree, std::string_view id, float fallback)
{
    return plainValue(tree, id).value_or(fallback);
}

bool setValueNotifying(ParameterTree& tree, std::string_view id, float value)
{
    if (std::isnan(value))
        value = defaultValueOf(id);
    const auto key = core::utf8(id);
    auto* parameter = tree.getParameter(key);
    if (!parameter || standsFor(*parameter, *tree.getRawParameterValue(key), value))
        return false;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    parameter->endChangeGesture();
    return true;
}

bool setBoolIfChanged(ParameterTree& tree, std::string_view id, bool on)
{
    return isOn(valueOr(tree, id, 0.0f)) != on && setValueNotifying(tree, id, on ? 1.0f : 0.0f);
}

ParamValueList snapshotAllParams(const ParameterTree& tree)
{
    ParamValueList values;
    values.reserve(kParamSpecCount);
    for (const int row : rowsById())
        if (const auto value = plainValue(tree, kParamSpecs[row].id))
            values.push_back({std::string(kParamSpecs[row].id), *value});
    return values;
}

void applyParamValues(ParameterTree& tree, const ParamValueList& values)
{
    auto state = tree.copyState();
    for (const auto& [id, value] : values) {
        const auto* parameter = tree.getParameter(core::utf8(id));
        if (!parameter)
            continue;
        const float legal =
            parameter->getNormalisableRange().snapToLegalValue(std::isfinite(value) ? value : defaultValueOf(id));
        childFor(state, parameter->paramID).setProperty("value", static_cast<double>(legal), nullptr);
    }
    tree.replaceState(state);

    // A host may set a switch or a choice between its steps (a switch at 0.15). The tree keeps the legal value that it
    // stands for and so sees no change when that same value is restored, and the host would read its 0.15 back.
    for (const auto& [id, value] : values) {
        auto* parameter = tree.getParameter(core::utf8(id));
        if (!parameter)
            continue;
        const float held = parameter->convertTo0to1(tree.getRawParameterValue(parameter->paramID)->load());
        if (!juce::approximatelyEqual(parameter->getValue(), held))
            parameter->setValueNotifyingHost(held);
    }
}

std::optional<float> TreeParamAccess::read(std::string_view id) const
{
    return plainValue(tree, id);
}

} // namespace bt6::params
