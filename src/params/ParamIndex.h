/*
 * Maps parameters to their row numbers in the catalogue, one member for each control or numbered
 * series. RowFinder is the base class, so its scope and flag are set before the derived members,
 * whose initialisers then call its lookups. Constructing an index with a scope is therefore the
 * whole search, and no further call is needed. A failed lookup leaves kNoRow in the member and a
 * lasting mark in the flag, which ParamIndex::build gathers over the lanes and the globals.
 */
#pragma once

#include "params/Catalogue.h"

#include <optional>

namespace bt6::params {

/// Looks up the rows of an index as its members are initialised. Without a scope every row is `kNoRow`.
class RowFinder {
public:
    // Leaves the flag false, so an index that was only default-constructed, such as an element of
    // ParamIndex::lanes before build replaces it, does not pass for complete.
    RowFinder() = default;

    /// A lane, or `kGlobal`.
    explicit RowFinder(int lane) : scope(lane), allFound(true) {}

    // Speaks for the whole index only once its members are initialised, because each lookup
    // updates the flag.
    bool isComplete() const noexcept { return allFound; }

protected:
    // Records a failure in the flag as well as returning kNoRow, so a member has to get its row
    // through here for isComplete to cover it.
    int row(std::string_view suffix);

    /// The rows named `before`, a number from 1, and `after`.
    template <std::size_t Count> std::array<int, Count> rows(const char* before, const char* after)
    {
        std::array<int, Count> found;
        // Names count from 1 and the array from 0: with "stack" and ".lo", found[0] is the row of
        // "stack1.lo".
        for (std::size_t i = 0; i < Count; ++i)
            found[i] = row(before + std::to_string(i + 1) + after);
        return found;
    }

private:
    // Empty means that nothing is looked up, which differs from kGlobal, a scope of its own.
    std::optional<int> scope;
    bool allFound = false;
};

// The controls of one EQ band. LaneParamIndex::eqRows fills them by position, so both orders must
// agree: all are int, and a swap here would compile and mix up the rows.
struct EqBandIndex {
    int on = kNoRow, type = kNoRow, freq = kNoRow, gain = kNoRow, q = kNoRow;
};

using EqIndex = std::array<EqBandIndex, kEqBandCount>;

/// The catalogue rows of one lane's parameters.
struct LaneParamIndex : RowFinder {
    using RowFinder::RowFinder;

    int blend = row("blend");
    int pitch = row("pitch");
    int speed = row("speed");
    int pitchLock = row("pitchlock");
    int tracking = row("tracking");

    int gateThresh = row("gate.thresh");
    int gateAttack = row("gate.attack");
    int gateHold = row("gate.hold");
    int gateRelease = row("gate.release");
    int gateOn = row("gate.on");

    // The rows of low, mid, freq and high must stay declared above postEq. Members are initialised
    // in declaration order, and eqRows copies these four instead of looking them up.
    int eqLow = row("eq.low");
    int eqMid = row("eq.mid");
    int eqFreq = row("eq.freq");
    int eqHigh = row("eq.high");
    int eqOn = row("eq.on");

    int shaperAttack = row("shaper.attack");
    int shaperSustain = row("shaper.sustain");
    int shaperOn = row("shaper.on");

    int verbSize = row("verb.size");
    int verbPreDelay = row("verb.predelay");
    int verbMix = row("verb.mix");
    int verbOn = row("verb.on");

    int pan = row("pan");
    int level = row("level");
    int mute = row("mute");
    int solo = row("solo");
    int phase = row("phase");
    int hand = row("hand");
    int roundRobin = row("rr");
    int stealth = row("stealth");
    int midiVelOffset = row("midi.veloff");
    int artSel = row("art.sel");

    std::array<int, kStackParamCount> stackLevel = rows<kStackParamCount>("stack", ".level");
    std::array<int, kStackParamCount> stackLo = rows<kStackParamCount>("stack", ".lo");
    std::array<int, kStackParamCount> stackHi = rows<kStackParamCount>("stack", ".hi");

    std::array<int, core::layerCount> layerLevel = rows<core::layerCount>("layer", ".level");
    std::array<int, core::layerCount> layerMute = rows<core::layerCount>("layer", ".mute");
    std::array<int, core::layerCount> layerSolo = rows<core::layerCount>("layer", ".solo");
    std::array<int, core::layerCount> layerTrim = rows<core::layerCount>("layer", ".trim");
    std::array<int, core::layerCount> layerCurve = rows<core::layerCount>("layer", ".vcurve");

    int curveLink = row("curvelink");
    int dynLo = row("dyn.lo");
    int dynHi = row("dyn.hi");
    int dynInputLo = row("dyn.inputlo");
    int dynInputHi = row("dyn.inputhi");
    int envOn = row("env.on");
    int envAttack = row("env.attack");
    int envHold = row("env.hold");
    int envRelease = row("env.release");

    int detFloor = row("det.floor");
    int detDetail = row("det.detail");
    int detRetrigger = row("det.retrigger");
    int detGauge = row("det.gauge");
    int alignMode = row("align.mode");
    int kitThreshold = row("kit.threshold");
    int kitDetail = row("kit.detail");

    int preEqOn = row("preeq.on");
    int preShaperOn = row("preshaper.on");
    int preShaperAttack = row("preshaper.attack");
    int preShaperSustain = row("preshaper.sustain");

    // No name built from this prefix matches the shared ones in eqRows, so the pre EQ gets a row
    // of its own for each control.
    EqIndex preEq = eqRows("eq.pre.b");

    /// The gains of the first three bands and the frequency of the second are the three-band EQ's rows.
    EqIndex postEq = eqRows("eq.post.b");

    // The rows for on, solo, level and morph have no counterpart in LaneSynthState; the other
    // synth rows use the same suffixes as its forEachField.
    int synthOn = row("synth.on");
    int synthSolo = row("synth.solo");
    int synthLevel = row("synth.level");
    int synthMorph = row("synth.morph");
    int synthMorphOn = row("synth.morphon");
    int synthMorphHue = row("synth.morphhue");
    int synthMorphVariation = row("synth.morphvariation");
    int synthWave = row("synth.wave");
    int synthFreq = row("synth.freq");
    int synthDrop = row("synth.drop");
    int synthDecay = row("synth.decay");
    int synthNoise = row("synth.noise");
    int synthNoiseFilter = row("synth.noisef");
    int synthCutoff = row("synth.cutoff");
    int synthReso = row("synth.reso");
    int synthDrive = row("synth.drive");
    int synthSweep = row("synth.sweep");
    int synthPitchEnv = row("synth.pitchenv");
    int synthPitchTime = row("synth.pitchtime");
    int synthClick = row("synth.click");
    int synthClickTone = row("synth.clicktone");
    int synthNoiseMode = row("synth.noisemode");
    int synthNoiseDecay = row("synth.noisedecay");
    int synthAttack = row("synth.attack");
    int synthVelLevel = row("synth.vellevel");
    int synthVelCutoff = row("synth.velcutoff");
    int synthVelPitch = row("synth.velpitch");
    int synthVelDecay = row("synth.veldecay");
    int synthHumanize = row("synth.humanize");
    int synthPolarity = row("synth.polarity");
    int synthOffset = row("synth.offset");
    int synthDuck = row("synth.duck");
    int synthFilterMode = row("synth.fmode");
    int synthOsc2 = row("synth.osc2");
    int synthOsc2Ratio = row("synth.osc2ratio");
    int synthVelMin = row("synth.velmin");
    int synthVelMax = row("synth.velmax");
    int synthNoiseWidth = row("synth.noisewidth");

private:
    // Runs inside member initialisers, while the object is only partly built, so it may read only
    // members that are declared above preEq.
    EqIndex eqRows(const char* bandPrefix);
};

/// The catalogue rows of the globals that the engine reads, and of the hi-hat's and the toms' own parameters.
struct GlobalParamIndex : RowFinder {
    using RowFinder::RowFinder;

    // With the scope kGlobal the names given to the lookup are whole ids such as "master.level",
    // not suffixes that follow a lane.
    int masterLevel = row("master.level");
    int inputMode = row("input.mode");
    int original = row("original");
    int midiTrigger = row("input.midiTrigger");
    int midiChannel = row("input.midiChannel");

    int hatArtAuto = row("hat.art.auto");
    int tomsArtAuto = row("toms.art.auto");
    int tomsArtFit = row("toms.art.fit");
    std::array<int, 2> hatSplits = rows<2>("hat.split", "");
    std::array<int, 3> tomSplits = rows<3>("toms.split", "");
    int hatCcOn = row("midi.hatcc.on");
    // Gives "pmix.ch1.gain", "pmix.ch2.gain" and so on up to kPluginMixChannelCount.
    std::array<int, kPluginMixChannelCount> pluginMixGain = rows<kPluginMixChannelCount>("pmix.ch", ".gain");

    int handTiming = row("global.handtiming");
    int stealthLevel = row("global.stealth.level");
    int stealthFade = row("global.stealth.fade");
    int resamplerQuality = row("global.resamplerquality");
    int autoHhThreshold = row("global.autohh.threshold");
    int autoHhChoke = row("global.autohh.choke");
    int duckMode = row("duck.mode");
    int duckGroup = row("duck.group");
    int duckLevel = row("duck.level");
    int bleedMode = row("bleed.mode");
};

/// Row numbers gathered once, so that nobody searches for an id when a parameter changes.
struct ParamIndex {
    /// Not the audio thread.
    static ParamIndex build();

    // Indexed by lane number. The rows are kNoRow until build assigns an index that was
    // constructed for that lane.
    core::PerLane<LaneParamIndex> lanes;
    GlobalParamIndex globals;
    // One unknown name in a lane or in the globals makes this false, while the rows that were
    // found keep their numbers.
    bool complete = false; ///< every member holds a row
};

} // namespace bt6::params
