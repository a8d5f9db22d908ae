/*
 * Carries settings between the host's parameters and the retained session state. From the
 * parameters, syncFromParameters asks the watch which groups have moved and reads just those
 * again. From the state, the publishing methods write parameters, and the watch finds those writes
 * at the next sync like any others, so the readers compare before they act. Tom splits need more
 * care, because the fitter and the user both move them: knownTomSplits holds the values last
 * accounted for and tells the two apart.
 */
#include "processor/lanes/ParameterSync.h"

#include "core/log/Log.h"
#include "processor/lanes/PanelValues.h"
#include "processor/settings/StartupSettings.h"

namespace bt6 {
namespace {

/// A split that comes back from its parameter has been rounded by less than this share of itself.
constexpr float parameterRounding = 1e-5f;

template <std::size_t Count>
bool areSameSplits(const std::array<float, Count>& a, const std::array<float, Count>& b)
{
    // The tolerance is a share of the first value: at 120 it is 0.0012, so 120.001 is the same
    // split and 120.01 is not.
    return std::ranges::equal(a, b, [](float x, float y) { return std::abs(x - y) <= parameterRounding * x; });
}

std::string splitSuffix(std::size_t index)
{
    return "split" + std::to_string(index + 1);
}

std::string stackSuffix(int slot, std::string_view name)
{
    return ("stack" + std::to_string(slot + 1) + '.').append(name);
}

std::uint8_t roundedWithin(float value, int highest)
{
    // Clamping before the cast keeps the value inside the byte, as long as `highest` is at most
    // 255. A NaN becomes 0.
    return static_cast<std::uint8_t>(std::fmin(std::fmax(std::nearbyint(value), 0.0f), highest));
}

} // namespace

ParameterSync::ParameterSync(ProcessorContext& shared, LanePublisher& lanePublisher, MapLink& laneMapLink,
                             LaneClips& laneClips, TomSplitFitter& fitter)
    : context(shared), publisher(lanePublisher), mapLink(laneMapLink), clips(laneClips), tomFitter(fitter)
{
    // The callback holds `this`, so this object must be there for as long as the fitter can call
    // it. readTomSplits goes first: it puts the new splits into the note map that applyNoteMap
    // then publishes, and records them so that the next sync does not take them for the user's.
    tomFitter.onSplitsChanged = [this] {
        readTomSplits();
        applyNoteMap();
        forgetTomPolarity();
        fillTomRoutes();
        // At once, so that no vote of the map's can be cast on the drums of the old splits after this.
        mapLink.pushLaneSettings();
    };
}

void ParameterSync::syncFromParameters(bool force)
{
    // Taking the changes also clears them, so each group marked here has to be handled in this
    // call. `force` widens only the panels; the other groups still wait for a mark.
    const auto changes = watch.takeChanges();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (force || changes.lanePanel[lane])
            syncLanePanel(lane);
        if (changes.stackSlots[lane])
            syncStackSlots(lane);
    }
    if (changes.articulation)
        syncArticulations();
    if (changes.autoHat)
        applyAutoHat();
    if (changes.pluginMix)
        syncPluginMix();
}

void ParameterSync::syncLanePanel(int lane)
{
    auto& panel = context.retainedState.editPanel.lanes[lane];
    const auto before = panel;
    readLanePanel(panel, lane, parameters);
    // A parameter that was written from this same panel comes back here as a change. The
    // comparison spares the lane a refresh of its gains when nothing is different.
    if (panel != before)
        publisher.refreshLaneLayerGains(lane);
}

void ParameterSync::syncStackSlots(int lane)
{
    for (int index = 0; index < params::kStackParamCount; ++index) {
        auto& slot = context.retainedState.stacks.lanes[lane][index];
        slot.level = roundedWithin(context.laneValue(lane, stackSuffix(index, "level")), 100);
        // The upper velocity is read before the lower one, which is capped by it: with "hi" at 40
        // and "lo" at 90, both become 40, and the range never turns round.
        slot.velocityHigh = roundedWithin(context.laneValue(lane, stackSuffix(index, "hi")), engine::maxMidiVelocity);
        slot.velocityLow = roundedWithin(context.laneValue(lane, stackSuffix(index, "lo")), slot.velocityHigh);
    }
}

void ParameterSync::syncArticulations()
{
    auto& notes = context.retainedState.noteMap.map;
    const auto before = notes;
    notes.hatAuto = params::isOn(parameters.valueOf("hat.art.auto"));
    notes.tomAuto = params::isOn(parameters.valueOf("toms.art.auto"));

    std::array hatSplits{parameters.valueOf("hat.split1"), parameters.valueOf("hat.split2")};
    // The host can move the two splits past each other. Sorting makes 0.7 and 0.3 into 0.3 and
    // 0.7, so the map gets them in rising order.
    std::ranges::sort(hatSplits);
    // Splits that differ only by rounding are left alone; otherwise the comparison below would see
    // a change and take the map off its preset.
    if (!areSameSplits(hatSplits, notes.hatSplits))
        notes.hatSplits = hatSplits;
    if (notes != before)
        notes.preset = midi::NoteMapPreset::Custom;

    // Set after the comparison with `before`, so that switching it does not by itself make the
    // preset Custom.
    notes.hatCcOn = params::isOn(parameters.valueOf("midi.hatcc.on"));
    followTomSplits();
    applyNoteMap();
}

void ParameterSync::syncPluginMix()
{
    constexpr float unityStep = 64.0f, dbPerStep = 0.125f;
    if (const auto& instrument = context.extensions.hostedInstrument) {
        for (int channel = 0; channel < params::kPluginMixChannelCount; ++channel) {
            const float step = parameters.valueOf("pmix.ch" + std::to_string(channel + 1) + ".gain");
            // Step 64 is 0 dB, step 72 is +1 dB and step 0 is -8 dB.
            instrument->setChannelGainDb(channel, (step - unityStep) * dbPerStep);
        }
    }
}

void ParameterSync::forgetTomPolarity()
{
    // The toms' polarity was judged against the drums that the old splits chose for each stroke, and the map's vote
    // judges it again over the whole recording. A lane that judges it from the strokes it hears keeps its decision:
    // the map measures its hits with it, and would lay every stroke the other way up before the lane's next stroke
    // decided again, half a cycle from where the lane plays it.
    auto& polarity = context.engine.lane(core::Lane::Toms).chain.polarity;
    if (polarity.probeEnabled.load(std::memory_order_relaxed))
        return;
    // The decision kept in the session and the one the engine plays by are cleared together, so
    // that neither outlives the other.
    context.retainedState.lanePhases.lanes[core::Lane::Toms] = {};
    polarity.publish(std::nullopt);
}

void ParameterSync::followTomSplits()
{
    const auto splits = tomSplitParams();
    constexpr float nudgeHz = 0.25f;
    // Only a move of more than 0.25 Hz since the last known splits counts as the user's and makes
    // the fitter yield. Smaller moves leave knownTomSplits as it is, so they add up: three of 0.1
    // Hz in the same direction pass the limit at the third.
    if (!std::ranges::equal(splits, knownTomSplits, [](float a, float b) { return std::abs(a - b) <= nudgeHz; })) {
        tomFitter.yieldToUser(splits);
        knownTomSplits = splits;
    }
    // This test is much finer than the one above. A move from 120 to 120.1 Hz reaches the note map
    // although the fitter is not told of it.
    if (auto& notes = context.retainedState.noteMap.map; !areSameSplits(splits, notes.tomSplits))
        notes.setTomSplits(splits);
}

void ParameterSync::applyNoteMap()
{
    // Callers change the retained note map before they come here, since this is what publishes it.
    context.publishNoteMap();
    clips.forget();
    publisher.applyAllLaneStacks();
}

std::array<float, 3> ParameterSync::tomSplitParams() const
{
    return {parameters.valueOf("toms.split1"), parameters.valueOf("toms.split2"), parameters.valueOf("toms.split3")};
}

void ParameterSync::readTomSplits()
{
    // Recorded even while the fitter is off, so that followTomSplits finds nothing moved after the
    // program's own writes.
    knownTomSplits = tomSplitParams();
    // Splits that follow the song are the song's: the note map takes them on whatever preset it stands.
    auto& notes = context.retainedState.noteMap.map;
    if (tomFitter.isOn() && !areSameSplits(knownTomSplits, notes.tomSplits)) {
        // Kept aside and put back, so that the preset stands whatever setTomSplits makes of it.
        const auto preset = notes.preset;
        notes.setTomSplits(knownTomSplits);
        notes.preset = preset;
    }
}

void ParameterSync::fillTomRoutes(TomRoutesToFill which)
{
    // The stack is published again only when fill reports that it has changed something.
    if (tomRoutes.fill(which))
        publisher.applyLaneStack(core::Lane::Toms);
}

void ParameterSync::applyAutoHat()
{
    settings::applyAutoHat(context.engine, readEngineSettings());
}

void ParameterSync::writeLaneValue(int lane, std::string_view suffix, float value)
{
    parameters.write(params::laneParamId(lane, suffix), value);
}

void ParameterSync::publishLanePanelParams(int lane)
{
    // While the envelope is off the list has no times, so the parameters for attack, hold and
    // release keep the values they had.
    if (core::isLane(lane))
        for (const auto& [suffix, value] : lanePanelValues(context.retainedState.editPanel.lanes[lane]))
            writeLaneValue(lane, suffix, value);
}

void ParameterSync::publishNoteMapParams()
{
    // A copy, so that all the values written below belong to one state of the map.
    const auto notes = context.retainedState.noteMap.map;
    params::setBoolIfChanged(context.parameters, "hat.art.auto", notes.hatAuto);
    params::setBoolIfChanged(context.parameters, "toms.art.auto", notes.tomAuto);
    params::setBoolIfChanged(context.parameters, "midi.hatcc.on", notes.hatCcOn);
    for (std::size_t i = 0; i < notes.hatSplits.size(); ++i)
        writeLaneValue(core::Lane::Hat, splitSuffix(i), notes.hatSplits[i]);
    for (std::size_t i = 0; i < notes.tomSplits.size(); ++i)
        writeLaneValue(core::Lane::Toms, splitSuffix(i), notes.tomSplits[i]);
    // Comes after the writes, because it reads the splits back from the parameters. Without it the
    // next sync could take them for a move by the user.
    readTomSplits();
}

void ParameterSync::setStackParams(int lane, int index)
{
    if (!core::isLane(lane) || index < 0 || index >= params::kStackParamCount)
        return;
    const auto slot = context.retainedState.stacks.lanes[lane][index];
    writeLaneValue(lane, stackSuffix(index, "level"), slot.level);
    writeLaneValue(lane, stackSuffix(index, "lo"), slot.velocityLow);
    writeLaneValue(lane, stackSuffix(index, "hi"), slot.velocityHigh);
}

void ParameterSync::setStackParams(int lane)
{
    // The lane is not checked here, as the call for each slot does so.
    for (int slot = 0; slot < params::kStackParamCount; ++slot)
        setStackParams(lane, slot);
}

void ParameterSync::writeLaneSynthState(int lane)
{
    if (!core::isLane(lane))
        return;
    const auto synth = context.retainedState.synths.lanes[lane];
    state::LaneSynthState::forEachField(
        synth, [&](std::string_view suffix, auto value) { writeLaneValue(lane, suffix, static_cast<float>(value)); });
}

void ParameterSync::setNoteMap(const midi::NoteMapState& noteMap)
{
    // Stored first, because both calls below work from the retained map and not from the argument.
    context.retainedState.noteMap = noteMap;
    publishNoteMapParams();
    applyNoteMap();
}

void ParameterSync::setLaneSynthState(int lane, const state::LaneSynthState& synth)
{
    if (!core::isLane(lane))
        return;
    context.retainedState.synths.lanes[lane] = synth;
    writeLaneSynthState(lane);
}

settings::EngineSettings ParameterSync::readEngineSettings() const
{
    // Choices are held as floats like every parameter here, so they are rounded to the nearest
    // whole number rather than cut off.
    const auto choice = [this](std::string_view id) { return juce::roundToInt(parameters.valueOf(id)); };
    return settings::EngineSettings{.duckMode = choice("duck.mode"),
                                    .duckGroup = choice("duck.group"),
                                    .duckLevelDb = parameters.valueOf("duck.level"),
                                    .bleedMode = choice("bleed.mode"),
                                    .handTimingMs = parameters.valueOf("global.handtiming"),
                                    .stealthLevel = parameters.valueOf("global.stealth.level"),
                                    .stealthFadeMs = parameters.valueOf("global.stealth.fade"),
                                    .autoHhThreshold = parameters.valueOf("global.autohh.threshold"),
                                    .autoHhChoke = parameters.valueOf("global.autohh.choke"),
                                    .resamplerQuality = choice("global.resamplerquality")}
        .sanitized();
}

void ParameterSync::writeEngineSettings(const settings::EngineSettings& settings)
{
    for (const auto& [id, value] : settings::globalParamValues(settings.sanitized()))
        parameters.write(id, value);
    // Lets a moved "global.autohh." value reach the engine before this returns. Any other change
    // that was still waiting is taken up too.
    syncFromParameters();
}

} // namespace bt6
