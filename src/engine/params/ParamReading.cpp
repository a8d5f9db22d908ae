/*
 * Turns one array of plain parameter values, together with a lane's tables, into the settings that
 * the engine plays from. A setting is found by looking up its row in the parameter index, reading
 * the value there and bringing it to the form needed: a bounded choice, a switch, a fraction or a
 * gain. `compileLane` gathers a whole lane from the narrower readers, while `globals` covers what
 * the lanes share. Where a parameter leaves a setting open, or a slot has no parameters of its
 * own, the lane's tables supply it. Nothing is kept between calls.
 */
#include "engine/params/ParamReading.h"

#include "dsp/math/Decibels.h"
#include "dsp/math/UnitRange.h"
#include "engine/params/EnvelopeSettings.h"
#include "params/InputMode.h"

#include <cmath>

namespace bt6::engine {
namespace {

/// The items of "duck.mode" and "bleed.mode".
enum LinkMode { Off, Send, Receive };

constexpr int lastDuckGroup = 3;
constexpr int lastMidiChannel = 16;
constexpr int morphVariations = 8;
constexpr std::uint8_t fullLevelPct = 100;
// Only the low four bits of a stored route get through, so 0x25 is compiled as 5.
constexpr std::uint8_t routeBits = 0x0f;
constexpr float mutedDb = -60.0f;

/// A fader that was put back to 0 dB through a host's normalised value may miss it by a hair.
float snappedToUnity(float db) noexcept
{
    return std::abs(db) < 0.0001f ? 0.0f : db;
}

// Twelve semitones double the ratio: 12 gives 2.0, -12 gives 0.5 and 0 gives exactly 1.0.
double ratioOf(float semitones) noexcept
{
    return std::exp2(static_cast<double>(semitones) / 12.0);
}

// A negative value leaves the decision to the fallback; 0 is a real setting and wins over it.
float overriding(float value, float fallback) noexcept
{
    return value >= 0.0f ? value : fallback;
}

// A slot without a present record keeps the default sound, but its class, level, velocity range
// and route are filled in all the same.
SlotParams compileSlot(SlotWord word, const EngineSlotRecord& record) noexcept
{
    SlotParams slot;
    if (record.present)
        static_cast<SlotSound&>(slot) = record;
    slot.classKind = record.classKind;
    slot.classIndex = record.classIndex;
    // The ratios keep their defaults while the slot's own pitch is off. With the lock on, speed
    // follows pitch: a `pitchSt` of 12 gives 2.0 for both, whatever `speedSt` holds.
    if (slot.pitchOn) {
        slot.pitchRatio = ratioOf(record.pitchSt);
        slot.speedRatio = record.pitchLock ? slot.pitchRatio : ratioOf(record.speedSt);
    }
    // Words of slots beyond the stack parameters come straight from the tables and have not been
    // through `choice`, so level and velocities are capped here: a stored level of 130 gives 1.0.
    slot.level = std::min(word.levelPct, fullLevelPct) / 100.0f;
    slot.velLo = std::min(word.velLo, maxMidiVelocity);
    slot.velHi = std::min(word.velHi, maxMidiVelocity);
    slot.route = word.route & routeBits;
    return slot;
}

} // namespace

// Bounds first and then rounds to the nearest item: with items 0 to 2, a value of 1.6 gives 2 and
// so does 7.0. `fmax` drops a NaN in favour of `first`, which keeps the cast defined. Both ends
// must fit in eight bits.
std::uint8_t ParamReading::choice(int row, int first, int last) const noexcept
{
    const float bounded = std::fmin(std::fmax(value(row), static_cast<float>(first)), static_cast<float>(last));
    return static_cast<std::uint8_t>(bounded + 0.5f);
}

GlobalParams ParamReading::globals() const noexcept
{
    const auto& rows = index.globals;
    const auto duckMode = choice(rows.duckMode, Off, Receive);
    const auto bleedMode = choice(rows.bleedMode, Off, Receive);
    const float masterDb = snappedToUnity(value(rows.masterLevel));
    const bool kitMode = params::inputModeFromValue(value(rows.inputMode)) == params::InputMode::Kit;

    GlobalParams out;
    out.duck.gain = dsp::dbToGain(value(rows.duckLevel));
    // From -60 dB down the gain is exactly 0, so the bottom of the fader is silence and not a
    // faint signal.
    out.masterGain = masterDb <= mutedDb ? 0.0f : dsp::dbToGain(masterDb);
    // One flag serves both links: either of them on Send is enough to publish hits, while
    // receiving is decided for each on its own.
    out.publishHits = duckMode == Send || bleedMode == Send;
    out.receiveDuck = duckMode == Receive;
    out.receiveBleed = bleedMode == Receive;
    out.duckGroup = choice(rows.duckGroup, 0, lastDuckGroup);
    out.original = on(rows.original);
    out.midiTrigger = on(rows.midiTrigger);
    out.midiChannel = choice(rows.midiChannel, 0, lastMidiChannel);
    for (std::size_t lane = 0; lane < index.lanes.size(); ++lane) {
        out.laneMute[lane] = on(index.lanes[lane].mute);
        // A lane's solo switch counts in kit mode alone, whereas its mute switch is read whatever
        // the mode.
        out.laneSolo[lane] = kitMode && on(index.lanes[lane].solo);
        out.midiVelOffset[lane] = value(index.lanes[lane].midiVelOffset);
    }
    return out;
}

void ParamReading::compileLane(std::size_t lane, const LaneTables& tables, float sampleRate,
                               LaneParams& out) const noexcept
{
    const Rows& rows = index.lanes[lane];
    // Assigns only the `DetectParams` base of `out`. The fields that `LaneParams` adds are filled
    // by the lines below.
    static_cast<DetectParams&>(out) = detectParams(lane, tables, sampleRate);
    out.synth = synth(lane);
    out.reverbOn = on(rows.verbOn);
    out.reverbMix = fraction(rows.verbMix);
    out.reverbPredelayMs = value(rows.verbPreDelay);
    out.stealthOn = on(rows.stealth);
    // The stealth switch belongs to the lane, but level and fade come from global rows and are the
    // same for every lane.
    out.stealthLevel = value(index.globals.stealthLevel);
    out.stealthFadeMs = value(index.globals.stealthFade);
    out.strip = strip(lane);
    for (std::size_t slot = 0; slot < out.slots.size(); ++slot)
        out.slots[slot] = compileSlot(slotWord(rows, tables, slot), tables.slotRecords[slot]);
}

// The rate loses its fraction here, and the velocity limits become fractions of the highest MIDI
// velocity. The curve is that of the first layer, which also stands for the lane in
// `readEnvelopes`.
DetectSettings ParamReading::detectSettings(const Rows& rows, const LaneTables& tables, float sampleRate) const noexcept
{
    return {.handSwitching = on(rows.hand),
            .roundRobin = on(rows.roundRobin),
            .handTimingMs = value(index.globals.handTiming),
            .articulation = choice(rows.artSel, 1, maxArticulations),
            .sampleRate = static_cast<int>(sampleRate),
            .velocityCurve = value(rows.layerCurve.front()),
            .dynWindowLo = velocity(rows.dynLo),
            .dynWindowHi = velocity(rows.dynHi),
            .dynInputLo = velocity(rows.dynInputLo),
            .dynInputHi = velocity(rows.dynInputHi),
            .splitRecord = tables.routing,
            .levelMatch = on(rows.detGauge),
            .alignMode = on(rows.alignMode)};
}

DetectParams ParamReading::detectParams(std::size_t lane, const LaneTables& tables, float sampleRate) const noexcept
{
    const Rows& rows = index.lanes[lane];
    DetectParams out{detectSettings(rows, tables, sampleRate)};
    out.blend = fraction(rows.blend);
    out.tracking = fraction(rows.tracking);
    // Without a gain table the default gains stay in place, and `noLayerTable` records that they
    // are only defaults.
    out.instrumentLayerGains = tables.layerGainTable.value_or(out.instrumentLayerGains);
    out.noLayerTable = !tables.layerGainTable;
    out.layerGain = layerGains(rows, tables);
    out.pitchRatio = ratioOf(value(rows.pitch));
    out.speedRatio = on(rows.pitchLock) ? out.pitchRatio : ratioOf(value(rows.speed));
    out.highQualityResampling = on(index.globals.resamplerQuality);
    out.midiTrigger = on(index.globals.midiTrigger);
    out.detectFloor = overriding(value(rows.detFloor), tables.detection.floor);
    out.retriggerMs = overriding(value(rows.detRetrigger), tables.detection.retriggerMs);
    // Follows the same rule as the two lines above, a negative parameter handing over to the
    // table. It is written out because the parameter's value has to pass through `scaledDetail`,
    // while the table's is taken as it stands.
    out.detectDetail = value(rows.detDetail) >= 0.0f ? scaledDetail(value(rows.detDetail)) : tables.detection.detail;
    out.phaseFlip = on(rows.phase);
    out.kitThresholdGain = dsp::dbToGainClamped(value(rows.kitThreshold));
    out.kitDetail = dsp::percentToUnit(value(rows.kitDetail));
    readEnvelopes(rows, tables, out);
    return out;
}

LayerGains ParamReading::layerGains(const Rows& rows, const LaneTables& tables) const noexcept
{
    const auto layers = static_cast<std::size_t>(std::clamp(tables.instrumentLayers, 0, core::layerCount));
    // Solo is looked for only among the layers that the instrument has. A solo left on at a higher
    // layer would otherwise silence all of them.
    const bool anySolo =
        std::ranges::any_of(std::span(rows.layerSolo).first(layers), [this](int row) { return on(row); });

    // Layers beyond the instrument's count keep a gain of 1.
    auto gains = filledWith<LayerGains>(1.0f);
    for (std::size_t layer = 0; layer < layers; ++layer) {
        const int levelRow = rows.layerLevel[layer];
        // With a gain table the level stays continuous; without one it is rounded to whole per
        // cents. A level of 62.4 thus gives 0.624 in the first case and 0.62 in the second, before
        // the trim.
        const float levelPct = tables.layerGainTable ? std::fmax(std::fmin(value(levelRow), fullLevelPct), 0.0f)
                                                     : choice(levelRow, 0, fullLevelPct);
        // Mute wins over solo: a layer with both switched on is silent.
        const bool sounds = !on(rows.layerMute[layer]) && (!anySolo || on(rows.layerSolo[layer]));
        gains[layer] = sounds ? levelPct / 100.0f * dsp::dbToGain(value(rows.layerTrim[layer])) : 0.0f;
    }
    return gains;
}

void ParamReading::readEnvelopes(const Rows& rows, const LaneTables& tables, DetectParams& out) const noexcept
{
    // With the envelope off, the lane's times keep the defaults of `DetectParams`. They must be
    // settled before the loop, which copies them into the layers that follow the lane.
    if (on(rows.envOn)) {
        out.envAttackMs = value(rows.envAttack);
        out.envHoldMs = value(rows.envHold);
        out.envReleaseMs = value(rows.envRelease);
    }
    for (std::size_t layer = 0; layer < out.layerCurve.size(); ++layer) {
        // The first layer has no envelope of its own and follows the lane even when unlinked. The
        // other layers, once unlinked, take their curve from their own row and their times from
        // the tables, whether or not the lane's envelope is on.
        const bool followsLane = layer == 0 || on(rows.curveLink);
        out.layerCurve[layer] = value(rows.layerCurve[followsLane ? 0 : layer]);
        out.layerEnvAttackMs[layer] = followsLane ? out.envAttackMs : tables.envAttackMs[layer];
        out.layerEnvHoldMs[layer] = followsLane ? out.envHoldMs : tables.envHoldMs[layer];
        out.layerEnvReleaseMs[layer] = followsLane ? out.envReleaseMs : tables.envReleaseMs[layer];
    }
    out.layerEnvValid = true;
}

dsp::EqSettings ParamReading::eq(int onRow, const params::EqIndex& bands) const noexcept
{
    dsp::EqSettings settings{.on = on(onRow)};
    std::ranges::transform(bands, settings.bands.begin(), [this](const params::EqBandIndex& band) {
        // The bound relies on `Notch` being the last band type; one added after it would be read
        // as `Notch`.
        const auto type = static_cast<dsp::EqBandType>(choice(band.type, 0, static_cast<int>(dsp::EqBandType::Notch)));
        return dsp::EqBand{on(band.on), type, value(band.freq), value(band.gain), value(band.q)};
    });
    return settings;
}

// Apart from the snapped level and the bounded band types, the numbers pass through without
// scaling or limits.
dsp::ChannelStripSettings ParamReading::strip(std::size_t lane) const noexcept
{
    const Rows& rows = index.lanes[lane];
    return {.gate = {on(rows.gateOn), value(rows.gateThresh), value(rows.gateAttack), value(rows.gateHold),
                     value(rows.gateRelease)},
            .postEq = eq(rows.eqOn, rows.postEq),
            .shaper = {on(rows.shaperOn), value(rows.shaperAttack), value(rows.shaperSustain)},
            .pan = value(rows.pan),
            .levelDb = snappedToUnity(value(rows.level)),
            .preEq = eq(rows.preEqOn, rows.preEq),
            .preShaper = {on(rows.preShaperOn), value(rows.preShaperAttack), value(rows.preShaperSustain)}};
}

// Percentages keep their scale of 0 to 100, as in the saved sound. Only the rows that pick an item
// are bounded, the morph variation counting from 1 and the others from 0.
state::LaneSynthState ParamReading::synthState(std::size_t lane) const noexcept
{
    const Rows& rows = index.lanes[lane];
    return {.wave = choice(rows.synthWave, 0, SynthParams::lastWave),
            .freqHz = value(rows.synthFreq),
            .dropPct = value(rows.synthDrop),
            .decayMs = value(rows.synthDecay),
            .noisePct = value(rows.synthNoise),
            .noiseFilterHz = value(rows.synthNoiseFilter),
            .cutoffHz = value(rows.synthCutoff),
            .resoPct = value(rows.synthReso),
            .driveDb = value(rows.synthDrive),
            .sweepPct = value(rows.synthSweep),
            .morphOn = on(rows.synthMorphOn),
            .morphHue = value(rows.synthMorphHue),
            .morphVariation = choice(rows.synthMorphVariation, 1, morphVariations),
            .pitchEnvSt = value(rows.synthPitchEnv),
            .pitchEnvMs = value(rows.synthPitchTime),
            .clickPct = value(rows.synthClick),
            .clickTone = value(rows.synthClickTone),
            .noiseMode = choice(rows.synthNoiseMode, 0, SynthParams::lastFilterMode),
            .noiseDecayMs = value(rows.synthNoiseDecay),
            .attackMs = value(rows.synthAttack),
            .velLevelPct = value(rows.synthVelLevel),
            .velCutoffPct = value(rows.synthVelCutoff),
            .velPitchPct = value(rows.synthVelPitch),
            .velDecayPct = value(rows.synthVelDecay),
            .humanizePct = value(rows.synthHumanize),
            .polarityFlip = on(rows.synthPolarity),
            .offsetMs = value(rows.synthOffset),
            .attackDuckMs = value(rows.synthDuck),
            .filterMode = choice(rows.synthFilterMode, 0, SynthParams::lastFilterMode),
            .osc2LevelPct = value(rows.synthOsc2),
            .osc2Ratio = choice(rows.synthOsc2Ratio, 0, SynthParams::lastOsc2Ratio),
            .velRangeMinPct = value(rows.synthVelMin),
            .velRangeMaxPct = value(rows.synthVelMax),
            .noiseWidthPct = value(rows.synthNoiseWidth)};
}

// Mix and morph become fractions here, while the percentages inside `sound` do not.
SynthParams ParamReading::synth(std::size_t lane) const noexcept
{
    const Rows& rows = index.lanes[lane];
    return {.sound = synthState(lane),
            .mix = fraction(rows.synthLevel),
            .solo = on(rows.synthSolo),
            .on = on(rows.synthOn),
            .morph = fraction(rows.synthMorph)};
}

SlotWord ParamReading::slotWord(const Rows& rows, const LaneTables& tables, std::size_t slot) const noexcept
{
    const SlotWord& stored = tables.slotWords[slot];
    // Only the first slots have stack parameters. The others use their stored word whole, and
    // returning here also keeps the row lookups below within their arrays.
    if (slot >= rows.stackLevel.size())
        return stored;
    // The parameters replace the stored level and velocities, but the route has no parameter and
    // still comes from the table.
    return {choice(rows.stackLevel[slot], 0, fullLevelPct), choice(rows.stackLo[slot], 0, maxMidiVelocity),
            choice(rows.stackHi[slot], 0, maxMidiVelocity), stored.route};
}

} // namespace bt6::engine
