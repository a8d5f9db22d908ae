#pragma once

#include "params/Catalogue.h"

/// The patterns that the catalogue is expanded from. A lane's rows lack the lane's word, and '#' stands for the
/// number of a row that repeats. The last value of each row is the version in which hosts first saw it.
namespace bt6::params::rows {

inline constexpr bool on = true, off = false;

constexpr ParamSpec number(std::string_view id, std::string_view name, float min, float max, float initial,
                           std::string_view unit, int version)
{
    return {id, name, kGlobal, min, max, initial, unit, ParamKind::Float, version};
}

constexpr ParamSpec toggle(std::string_view id, std::string_view name, bool initial, int version)
{
    return {id, name, kGlobal, 0.0f, 1.0f, initial ? 1.0f : 0.0f, "", ParamKind::Bool, version};
}

/// Its range comes from its list of items.
constexpr ParamSpec choice(std::string_view id, std::string_view name, int initial, int version)
{
    return {id, name, kGlobal, 0.0f, 0.0f, static_cast<float>(initial), "", ParamKind::Choice, version};
}

/// Playback, gate, three-band EQ, shaper, reverb, synth mix and channel. Speed is held in semitones and only shown
/// in percent.
constexpr ParamSpec channelRows[] = {
    number("blend", "Blend", 0, 100, 100, "%", 1),
    number("pitch", "Pitch", -12, 12, 0, "st", 1),
    number("speed", "Speed", -12, 12, 0, "%", 6),
    toggle("pitchlock", "Pitch Lock", off, 6),
    number("tracking", "Tracking", 0, 100, 100, "%", 1),
    number("gate.thresh", "Gate Threshold", -96, 0, -48, "dB", 1),
    number("gate.attack", "Gate Attack", 0, 100, 0.3f, "ms", 1),
    number("gate.hold", "Gate Hold", 0, 1000, 80, "ms", 1),
    number("gate.release", "Gate Release", 0, 4000, 140, "ms", 1),
    number("eq.low", "EQ Low", -12, 12, 0, "dB", 1),
    number("eq.mid", "EQ Mid", -12, 12, 0, "dB", 1),
    number("eq.freq", "EQ Freq", 200, 5000, 800, "Hz", 1),
    number("eq.high", "EQ High", -12, 12, 0, "dB", 1),
    number("shaper.attack", "Shaper Attack", -100, 100, 0, "", 1),
    number("shaper.sustain", "Shaper Sustain", -100, 100, 0, "", 1),
    number("verb.size", "Reverb Size", 0, 100, 50, "%", 1),
    number("verb.predelay", "Reverb Pre-Delay", 0, 120, 0, "ms", 1),
    number("verb.mix", "Reverb Mix", 0, 100, 25, "%", 1),
    number("synth.level", "Synth Mix", 0, 100, 50, "%", 1),
    number("synth.morph", "Synth Morph", 0, 100, 0, "%", 1),
    number("pan", "Pan", -50, 50, 0, "", 1),
    number("level", "Level", -60, 6, 0, "dB", 1),
    toggle("mute", "Mute", off, 1),
    toggle("solo", "Solo", off, 1),
    toggle("gate.on", "Gate On", off, 1),
    toggle("eq.on", "EQ On", off, 1),
    toggle("shaper.on", "Shaper On", off, 1),
    toggle("verb.on", "Reverb On", off, 1),
    toggle("synth.on", "Synth On", off, 1),
    toggle("hand", "Hand Switching", on, 1),
    toggle("rr", "Round Robin", on, 1),
    toggle("stealth", "Stealth", off, 1),
    number("midi.veloff", "MIDI Velocity Offset", -50, 50, 0, "", 2),
    number("art.sel", "Articulation", 1, 16, 1, "", 3),
};

/// One stack slot.
constexpr ParamSpec stackRows[] = {
    number("stack#.level", "Stack # Level", 0, 100, 100, "%", 3),
    number("stack#.lo", "Stack # Vel Lo", 0, 127, 0, "", 3),
    number("stack#.hi", "Stack # Vel Hi", 0, 127, 127, "", 3),
};

/// One velocity layer.
constexpr ParamSpec layerRows[] = {
    number("layer#.level", "Layer # Level", 0, 100, 100, "%", 3),
    toggle("layer#.mute", "Layer # Mute", off, 3),
    toggle("layer#.solo", "Layer # Solo", off, 3),
    number("layer#.trim", "Layer # Trim", -40, 6, 0, "dB", 3),
    number("layer#.vcurve", "Layer # Velocity Curve", 0.25f, 4, 1, "", 3),
};

/// Dynamics, envelope and detection. An override of -1 leaves the value to the track analysis.
constexpr ParamSpec triggerRows[] = {
    toggle("curvelink", "Curve Link", off, 3),
    number("dyn.lo", "Dynamics Window Lo", 0, 127, 0, "", 3),
    number("dyn.hi", "Dynamics Window Hi", 0, 127, 127, "", 3),
    number("dyn.inputlo", "Dynamics Input Low", 0, 127, 0, "", 9),
    number("dyn.inputhi", "Dynamics Input High", 0, 127, 127, "", 9),
    toggle("env.on", "Envelope On", off, 3),
    number("env.attack", "Envelope Attack", 0, 1000, 0, "ms", 3),
    number("env.hold", "Envelope Hold", 0, 10000, 0, "ms", 3),
    number("env.release", "Envelope Release", 1, 10000, 200, "ms", 3),
    number("det.floor", "Detection Floor Override", -1, 1, -1, "", 3),
    number("det.detail", "Detection Detail Override", -1, 1, -1, "", 3),
    number("det.retrigger", "Detection Retrigger Override", -1, 400, -1, "ms", 3),
    choice("det.gauge", "Level Match", 0, 8),
    choice("align.mode", "Alignment", 0, 10),
    number("kit.threshold", "Kit Threshold", -96, 0, -96, "dB", 11),
    number("kit.detail", "Kit Detail", 0, 100, 100, "%", 11),
    toggle("preeq.on", "Pre EQ On", off, 3),
    toggle("preshaper.on", "Pre Shaper On", off, 3),
    number("preshaper.attack", "Pre Shaper Attack", -100, 100, 0, "", 3),
    number("preshaper.sustain", "Pre Shaper Sustain", -100, 100, 0, "", 3),
};

/// Phase and the drum synth.
constexpr ParamSpec synthRows[] = {
    toggle("phase", "Phase Flip", off, 3),
    choice("synth.wave", "Synth Wave", 2, 3),
    number("synth.freq", "Synth Freq", 10, 2000, 174, "Hz", 3),
    number("synth.drop", "Synth Drop", 0, 100, 20, "%", 3),
    number("synth.decay", "Synth Decay", 2, 500, 180, "ms", 3),
    number("synth.noise", "Synth Noise", 0, 100, 34, "%", 3),
    number("synth.noisef", "Synth Noise Filter", 100, 18000, 3500, "Hz", 3),
    number("synth.cutoff", "Synth Cutoff", 150, 18000, 3800, "Hz", 3),
    number("synth.reso", "Synth Resonance", 0, 100, 15, "%", 3),
    number("synth.drive", "Synth Drive", 0, 12, 1.5f, "dB", 3),
    number("synth.sweep", "Synth Sweep", 0, 100, 25, "%", 3),
    toggle("synth.morphon", "Synth Morph On", off, 3),
    number("synth.morphhue", "Synth Morph Hue", 0, 1, 0.35f, "", 3),
    number("synth.morphvariation", "Synth Morph Variation", 1, 8, 1, "", 3),
    number("synth.pitchenv", "Synth Pitch Env Depth", -48, 48, 0, "st", 4),
    number("synth.pitchtime", "Synth Pitch Env Time", 20, 500, 60, "ms", 4),
    number("synth.click", "Synth Click", 0, 100, 0, "%", 4),
    number("synth.clicktone", "Synth Click Tone", -100, 100, 0, "", 4),
    choice("synth.noisemode", "Synth Noise Mode", 2, 4),
    number("synth.noisedecay", "Synth Noise Decay", 0, 500, 0, "ms", 4),
    number("synth.attack", "Synth Attack", 0, 30, 1, "ms", 4),
    number("synth.vellevel", "Synth Velocity to Level", 0, 200, 100, "%", 4),
    number("synth.velcutoff", "Synth Velocity to Cutoff", 0, 200, 0, "%", 4),
    number("synth.velpitch", "Synth Velocity to Pitch Env", 0, 200, 0, "%", 4),
    number("synth.veldecay", "Synth Velocity to Decay", 0, 200, 0, "%", 4),
    number("synth.humanize", "Synth Humanize", 0, 100, 0, "%", 4),
    toggle("synth.polarity", "Synth Polarity Flip", off, 4),
    number("synth.offset", "Synth Offset", -50, 50, 0, "ms", 4),
    number("synth.duck", "Synth Attack Duck", 0, 30, 0, "ms", 4),
    toggle("synth.solo", "Synth Solo", off, 4),
    choice("synth.fmode", "Synth Filter Mode", 0, 4),
    number("synth.osc2", "Synth Osc 2 Level", 0, 100, 0, "%", 5),
    choice("synth.osc2ratio", "Synth Osc 2 Ratio", 0, 5),
    number("synth.velmin", "Synth Velocity Range Min", 0, 100, 0, "%", 5),
    number("synth.velmax", "Synth Velocity Range Max", 0, 100, 100, "%", 5),
    number("synth.noisewidth", "Synth Noise Width", 0, 100, 100, "%", 5),
};

/// The output and the input.
constexpr ParamSpec masterRows[] = {
    number("master.level", "Master Level", -60, 6, 0, "dB", 1),
    number("master.xfade", "Brontal-Plugin Crossfade", 0, 100, 0, "%", 1),
    choice("input.mode", "Input Mode", 1, 1),
    toggle("original", "Original", off, 1),
    toggle("input.midiTrigger", "Trigger from MIDI", off, 2),
    choice("input.midiChannel", "MIDI Channel", 0, 2),
    toggle("master.plugin.on", "Plugin Hosting On", off, 2),
};

/// The hi-hat's own rows.
constexpr ParamSpec hatRows[] = {
    toggle("art.auto", "Auto Articulation", on, 3),
    number("split1", "Split 1", 0, 1, 0.465f, "", 3),
    number("split2", "Split 2", 0, 1, 0.798f, "", 3),
};

/// The toms' own rows.
constexpr ParamSpec tomRows[] = {
    toggle("art.auto", "Auto Articulation", on, 3),
    number("split1", "Split 1", 60, 340, 115, "Hz", 3),
    number("split2", "Split 2", 60, 340, 155, "Hz", 3),
    number("split3", "Split 3", 60, 340, 210, "Hz", 3),
    toggle("art.fit", "Fit To Song", on, 12),
};

constexpr ParamSpec hatControllerRow = toggle("midi.hatcc.on", "Hi-Hat Openness CC", on, 3);
constexpr ParamSpec pluginMixRow = number("pmix.ch#.gain", "Plugin Mix Ch #", 0, 127, 64, "", 3);

/// The engine settings.
constexpr ParamSpec engineRows[] = {
    number("global.handtiming", "Hand Timing", 0, 1000, 670, "ms", 3),
    number("global.stealth.level", "Stealth Response", 0, 1, 0.030517f, "", 3),
    number("global.stealth.fade", "Stealth Crossfade", 0.1f, 45, 34.0136f, "ms", 3),
    number("global.autohh.threshold", "Auto Hi-Hat Threshold", 0.01f, 1, 0.15f, "", 3),
    number("global.autohh.choke", "Auto Hi-Hat Choke", 0, 1, 0, "", 3),
    number("global.resamplerquality", "Resampling Quality", 0, 1, 0, "", 6),
    choice("duck.mode", "Ducking Mode", 0, 3),
    choice("duck.group", "Ducking Group", 0, 3),
    number("duck.level", "Ducking Level", -60, 0, -12, "dB", 3),
    choice("bleed.mode", "Bleed Mode", 0, 3),
};

/// One band of either eight-band EQ, numbered from 1: a low shelf, a bell and a high shelf, then bells that are off.
constexpr std::array<ParamSpec, 5> eqBandRows(int band)
{
    struct Defaults {
        bool enabled;
        int type;
        float freqHz, q;
    };
    constexpr float shelfQ = 0.70710677f;
    constexpr Defaults firstBands[] = {{on, 1, 100, shelfQ}, {on, 0, 800, 0.9f}, {on, 2, 8000, shelfQ}};
    const auto initial = band <= std::ssize(firstBands) ? firstBands[band - 1] : Defaults{off, 0, 1000, 0.9f};

    return {toggle("b#.on", "Band # On", initial.enabled, 3),
            choice("b#.type", "Band # Type", initial.type, 3),
            number("b#.freq", "Band # Freq", 20, 20000, initial.freqHz, "Hz", 3),
            number("b#.gain", "Band # Gain", -12, 12, 0, "dB", 3),
            number("b#.q", "Band # Q", 0.1f, 20, initial.q, "", 3)};
}

} // namespace bt6::params::rows
