#pragma once

#include "params/lane/LaneSynthState.h"
#include "ui/synthed/logic/SynthTexts.h"

#include <array>
#include <string_view>

// The synth editor's knobs and the fields of the lane's synth record that they stand for. Any thread.
namespace bt6::ui::synthed::logic {

/// The tone knobs of the two fixed rows. Frequencies show in kHz.
struct KnobSpec {
    std::string_view label;
    double min, max;
    std::string_view unit;
    enum class Format : unsigned char { Integer = 0, OneDecimal = 1, Frequency = 2 } format;
    double defaultValue;
};

enum class ToneRow { First = 1, Second = 2 };

inline constexpr std::array<KnobSpec, 5> firstToneRow{{
    {"FREQ", 10, 2000, "Hz", KnobSpec::Format::Frequency, 174},
    {"DROP", 0, 100, "%", KnobSpec::Format::Integer, 20},
    {"DECAY", 2, 500, "ms", KnobSpec::Format::Integer, 180},
    {"NOISE", 0, 100, "%", KnobSpec::Format::Integer, 34},
    {"NOISE F", 0.1, 18, "kHz", KnobSpec::Format::OneDecimal, 3.5},
}};

inline constexpr std::array<KnobSpec, 4> secondToneRow{{
    {"CUTOFF", 0.15, 18, "kHz", KnobSpec::Format::OneDecimal, 3.8},
    {"RESO", 0, 100, "%", KnobSpec::Format::Integer, 15},
    {"DRIVE", 0, 12, "dB", KnobSpec::Format::OneDecimal, 1.5},
    {"SWEEP", 0, 100, "%", KnobSpec::Format::Integer, 25},
}};

std::string formatToneKnob(KnobSpec::Format, double value);

/// 0 for an index that the row does not have.
double toneKnobValue(const state::LaneSynthState&, ToneRow, int index);

/// Stores a tone knob's value in its field; kHz become Hz.
void setToneKnobValue(state::LaneSynthState&, ToneRow, int index, double value);

/// The ids of the other knobs, and of the velocity range's two ends.
enum class ExtKnob : unsigned char {
    PitchEnv = 0,
    PitchTime = 1,
    Attack = 2,
    Click = 3,
    ClickTone = 4,
    NoiseDecay = 5,
    VelCutoff = 6,
    VelLevel = 7,
    VelPitch = 8,
    VelDecay = 9,
    Humanize = 10,
    Offset = 11,
    Duck = 12,
    Osc2 = 13,
    NoiseWidth = 14,
    VelMin = 15,
    VelMax = 16,
};

struct ExtKnobSpec {
    std::string_view label;
    double min, max, defaultValue;
    std::string_view unit;
    ReadoutKind readout;
    ExtKnob knobId;
    bool centred;
    std::string_view tooltip;
};

/// The thirteen knobs of the main set, then OSC 2 and WIDTH.
const std::array<ExtKnobSpec, 15>& extKnobSpecs();

/// 0 for an unknown id.
double extKnobValue(const state::LaneSynthState&, int knobId);

/// Changes nothing for an unknown id. No clamping: the knobs hold the parameters' ranges.
void setExtKnobValue(state::LaneSynthState&, int knobId, double value);

} // namespace bt6::ui::synthed::logic
