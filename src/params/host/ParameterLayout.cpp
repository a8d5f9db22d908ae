/*
 * Turns each catalogue row into a JUCE parameter object and arranges these for the processor's
 * parameter tree. createParameterLayout walks the catalogue once per lane and once more for the
 * globals, and makeParameter picks the class by the row's kind. Only float parameters use the
 * ranges, labels and text conversions built here.
 */
#include "params/host/ParameterLayout.h"

#include "core/Utf8.h"
#include "params/Speed.h"

namespace bt6::params {
namespace {

// The suffix must be exactly "level", so "synth.level" and the levels of layers and stacks keep a
// linear range.
bool isFader(const ParamSpec& spec)
{
    return spec.id == "master.level" || (core::isLane(spec.lane) && spec.suffix() == "level");
}

juce::NormalisableRange<float> rangeOf(const ParamSpec& spec)
{
    juce::NormalisableRange<float> range(spec.minValue, spec.maxValue);
    // The input bounds move in whole steps; the other ranges are continuous.
    if (spec.id.ends_with(".dyn.inputlo") || spec.id.ends_with(".dyn.inputhi"))
        range.interval = 1.0f;
    // Puts 0 at the middle of the host's normalised range, which requires that the row's minimum
    // lies below 0 and its maximum above.
    if (isFader(spec))
        range.setSkewForCentre(0.0f);
    return range;
}

juce::AudioParameterFloatAttributes attributesOf(const ParamSpec& spec)
{
    const auto attributes = juce::AudioParameterFloatAttributes().withLabel(core::utf8(spec.unit));
    if (spec.id.ends_with(".speed"))
        return attributes.withStringFromValueFunction(speedToText).withValueFromStringFunction(speedFromText);
    return attributes;
}

juce::StringArray itemsOf(const ParamSpec& spec)
{
    juce::StringArray items;
    for (const auto item : choiceItemsFor(spec.id))
        items.add(core::utf8(item));
    return items;
}

std::unique_ptr<juce::AudioProcessorParameterGroup> makeLaneGroup(int lane)
{
    auto group = std::make_unique<juce::AudioProcessorParameterGroup>("lane." + core::utf8(core::laneWords[lane]),
                                                                      core::utf8(core::laneNames[lane]), "|");
    // Keeps the catalogue's order within the group.
    for (const auto& spec : kParamSpecs)
        if (spec.lane == lane)
            group->addChild(makeParameter(spec));
    return group;
}

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int lane = 0; lane < core::laneCount; ++lane)
        layout.add(makeLaneGroup(lane));
    for (const auto& spec : kParamSpecs)
        if (spec.lane == kGlobal)
            layout.add(makeParameter(spec));
    return layout;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParamSpec& spec)
{
    const juce::ParameterID id(core::utf8(spec.id), spec.versionHint);
    const auto name = core::utf8(spec.name);

    if (spec.kind == ParamKind::Bool)
        return std::make_unique<juce::AudioParameterBool>(id, name, isOn(spec.defaultValue));
    // The default of a choice is the index of an item, held as a float in the catalogue.
    if (spec.kind == ParamKind::Choice)
        return std::make_unique<juce::AudioParameterChoice>(id, name, itemsOf(spec),
                                                            static_cast<int>(spec.defaultValue));
    return std::make_unique<juce::AudioParameterFloat>(id, name, rangeOf(spec), spec.defaultValue, attributesOf(spec));
}

juce::String speedToText(float semitones, int)
{
    return juce::String(juce::roundToInt(speedSemitonesToPercent(semitones)));
}

float speedFromText(const juce::String& text)
{
    const float percent = text.getFloatValue();
    // Clamping would let NaN through, so it becomes 0 first. Text without a number also reads as
    // 0, and the clamp to 50 percent makes that -12 semitones; "200" gives 12.
    return static_cast<float>(speedPercentToSemitones(std::isnan(percent) ? 0.0f : percent));
}

} // namespace bt6::params
