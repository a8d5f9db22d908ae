/*
 * Ties the editor's knobs to float fields of a lane's synth record and holds the table of the
 * extended knobs. Two lookups, by row and position or by id, return a pointer into the record.
 * Getters and setters share them, so reading and writing cannot disagree on a field; the getters
 * work on a copy because the lookup takes a record it could change. Only NOISE F and CUTOFF change
 * unit on the way: the record holds Hz, the knob kHz.
 */
#include "ui/synthed/logic/SynthKnobs.h"

namespace bt6::ui::synthed::logic {
namespace {

constexpr double hzPerKhz = 1000.0;

// The single place that links an id to its field. An id without a case, such as 17, gives nullptr,
// which callers must test. VelMin and VelMax have a case here but no row in extKnobSpecs.
float* extField(state::LaneSynthState& s, int knobId)
{
    switch (static_cast<ExtKnob>(knobId)) {
    case ExtKnob::PitchEnv: return &s.pitchEnvSt;
    case ExtKnob::PitchTime: return &s.pitchEnvMs;
    case ExtKnob::Attack: return &s.attackMs;
    case ExtKnob::Click: return &s.clickPct;
    case ExtKnob::ClickTone: return &s.clickTone;
    case ExtKnob::NoiseDecay: return &s.noiseDecayMs;
    case ExtKnob::VelCutoff: return &s.velCutoffPct;
    case ExtKnob::VelLevel: return &s.velLevelPct;
    case ExtKnob::VelPitch: return &s.velPitchPct;
    case ExtKnob::VelDecay: return &s.velDecayPct;
    case ExtKnob::Humanize: return &s.humanizePct;
    case ExtKnob::Offset: return &s.offsetMs;
    case ExtKnob::Duck: return &s.attackDuckMs;
    case ExtKnob::Osc2: return &s.osc2LevelPct;
    case ExtKnob::NoiseWidth: return &s.noiseWidthPct;
    case ExtKnob::VelMin: return &s.velRangeMinPct;
    case ExtKnob::VelMax: return &s.velRangeMaxPct;
    }
    return nullptr;
}

// The order in each array is that of firstToneRow or secondToneRow, so a knob moved or added there
// must be moved or added here too. The index is checked at both ends before the cast, as a
// negative one would become a huge std::size_t.
float* toneField(state::LaneSynthState& s, ToneRow row, int index)
{
    if (row == ToneRow::First) {
        const std::array fields{&s.freqHz, &s.dropPct, &s.decayMs, &s.noisePct, &s.noiseFilterHz};
        return index >= 0 && index < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(index)] : nullptr;
    }
    const std::array fields{&s.cutoffHz, &s.resoPct, &s.driveDb, &s.sweepPct};
    return index >= 0 && index < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(index)] : nullptr;
}

// Goes by position: 4 is NOISE F in the first row, 0 is CUTOFF in the second. FREQ is a frequency
// too, but its knob runs in Hz. A reordered row needs new numbers here.
bool inKilohertz(ToneRow row, int index)
{
    return (row == ToneRow::First && index == 4) || (row == ToneRow::Second && index == 0);
}

} // namespace

std::string formatToneKnob(KnobSpec::Format format, double value)
{
    switch (format) {
    case KnobSpec::Format::OneDecimal:
        return formatOneDecimal(value);
    case KnobSpec::Format::Frequency:
        return formatHz(value);
    case KnobSpec::Format::Integer:
        // Leaves the switch for the rounding below, which also takes a format outside the enum.
        break;
    }
    return std::to_string(roundHalfAway(value));
}

double toneKnobValue(const state::LaneSynthState& record, ToneRow row, int index)
{
    auto copy = record;
    const float* field = toneField(copy, row, index);
    if (field == nullptr)
        return 0.0;
    return inKilohertz(row, index) ? *field / hzPerKhz : *field;
}

// Scales in double and narrows once at the end: CUTOFF 3.8 is stored as 3800. The value is not
// clamped to the knob's min and max.
void setToneKnobValue(state::LaneSynthState& record, ToneRow row, int index, double value)
{
    if (float* field = toneField(record, row, index))
        *field = static_cast<float>(inKilohertz(row, index) ? value * hzPerKhz : value);
}

const std::array<ExtKnobSpec, 15>& extKnobSpecs()
{
    using K = ExtKnob;
    using R = ReadoutKind;
    // The first call builds the table while other threads wait, and the reference stays valid
    // until the program exits. The rows follow the ids 0 to 14, so a row's index equals its
    // knobId. `centred` is set for the three ranges that reach equally far to both sides of zero.
    // Some strings are split after an escape because a hex escape swallows every hex digit that
    // follows: the C of CUTOFF would become part of the number.
    static const std::array<ExtKnobSpec, 15> specs{{
        {"PITCH ENV", -48, 48, 0, "st", R::SignedInteger, K::PitchEnv, true,
         "Exponential pitch sweep at every hit, \xE2\x88\x92" "48..+48 semitones (808 kick: +12..+19 st over 20\xE2\x80\x93" "70 ms)."},
        {"ENV TIME", 20, 500, 60, "ms", R::Integer, K::PitchTime, false,
         "Pitch sweep time (the e\xE2\x81\xBB\xC2\xB3 point), 20\xE2\x80\x93" "500 ms."},
        {"ATTACK", 0, 30, 1, "ms", R::OneDecimal, K::Attack, false,
         "Amplitude attack 0\xE2\x80\x93" "30 ms (1 ms is the classic anti-click ramp)."},
        {"CLICK", 0, 100, 0, "%", R::Integer, K::Click, false,
         "A few-ms transient tick layered on the attack, after the filter (the 909 click path)."},
        {"TONE", -100, 100, 0, "", R::SignedInteger, K::ClickTone, true,
         "Click tilt: dark \xE2\x86\x90 \xE2\x86\x92 bright."},
        {"N DECAY", 0, 500, 0, "ms", R::LinkAtZero, K::NoiseDecay, false,
         "The noise leg's own decay; LINK (0) follows DECAY. Unlinked, each leg gets its own envelope before the drive."},
        {"V\xE2\x86\x92" "CUTOFF", 0, 200, 0, "%", R::Integer, K::VelCutoff, false,
         "Velocity \xE2\x86\x92 cutoff: 0 % off \xC2\xB7 100 % the classic 2-octave law \xC2\xB7 200 % four octaves."},
        {"V\xE2\x86\x92LEVEL", 0, 200, 100, "%", R::Integer, K::VelLevel, false,
         "Velocity \xE2\x86\x92 level: 0 % off \xC2\xB7 100 % linear (classic) \xC2\xB7 200 % twice the dynamic range "
         "\xE2\x80\x94 a half-velocity hit lands 12 dB down, never silent. Under 100 % quiet hits are lifted toward "
         "full level."},
        {"V\xE2\x86\x92PITCH", 0, 200, 0, "%", R::Integer, K::VelPitch, false,
         "Velocity \xE2\x86\x92 pitch-sweep depth: harder hits sweep deeper (0 % = a fixed sweep)."},
        {"V\xE2\x86\x92" "DECAY", 0, 200, 0, "%", R::Integer, K::VelDecay, false,
         "Velocity \xE2\x86\x92 decay: soft hits ring shorter (0 % = a fixed decay)."},
        {"HUMANIZE", 0, 100, 0, "%", R::Integer, K::Humanize, false,
         "Per-hit variation of pitch (\xC2\xB1" "0.5 st), level (\xC2\xB1" "3 dB) and decay (\xC2\xB1" "25 %) from a "
         "seeded generator \xE2\x80\x94 bounces repeat exactly."},
        {"OFFSET", -50, 50, 0, "ms", R::SignedOneDecimal, K::Offset, true,
         "Shift the synth voice against the sample, \xE2\x88\x92" "50..+50 ms. + delays it exactly; \xE2\x88\x92 starts "
         "it early using the Drum/Kit detection lead \xE2\x80\x94 honoured only as far as that hit's own lead (the "
         "queue clamps and counts the rest), and 0 in Live (no lead exists), under STEALTH, and for MIDI-in fires."},
        {"DUCK", 0, 30, 0, "ms", R::Integer, K::Duck, false,
         "Dip the synth under the sample's attack: a raised-cosine scoop from silence over 0\xE2\x80\x93" "30 ms."},
        {"OSC 2", 0, 100, 0, "%", R::Integer, K::Osc2, false,
         "A second oscillator of the same shape at RATIO \xC3\x97 FREQ (it follows DROP and the pitch sweep); 0 % = "
         "off. SUB under a kick, the 909 tom fifth, the 909 snare 180 + 330 Hz pair."},
        {"WIDTH", 0, 100, 100, "%", R::Integer, K::NoiseWidth, false,
         "Stereo width of the noise layer: 100 % the two independent streams (classic), 0 % mono \xE2\x80\x94 a "
         "mono-safe low end for noise-heavy layers."},
    }};
    return specs;
}

// Zero is also a real reading, so a caller cannot tell an unknown id from a knob at 0.
double extKnobValue(const state::LaneSynthState& record, int knobId)
{
    auto copy = record;
    const float* field = extField(copy, knobId);
    return field != nullptr ? *field : 0.0;
}

void setExtKnobValue(state::LaneSynthState& record, int knobId, double value)
{
    if (float* field = extField(record, knobId))
        *field = static_cast<float>(value);
}

} // namespace bt6::ui::synthed::logic
