/*
 * Holds one lane's synth settings as typed plain values and ties each field to its parameter
 * suffix. Code that loads, stores or compares a record can go through forEachField instead of
 * naming the fields, and the defaulted equality covers the same set.
 */
#pragma once

#include <cstdint>

namespace bt6::state {

/// One lane's drum synth, as the "synth." parameters have it and with their defaults.
/// The synth's level, morph amount, switch and solo belong to the lane's mix and are not here.
struct LaneSynthState {
    // The initial values repeat the catalogue's defaults, so a default changed in one place has to
    // change in the other.
    std::uint8_t wave = 2;
    float freqHz = 174.0f;
    float dropPct = 20.0f;
    float decayMs = 180.0f;
    float noisePct = 34.0f;
    float noiseFilterHz = 3500.0f;
    float cutoffHz = 3800.0f;
    float resoPct = 15.0f;
    float driveDb = 1.5f;
    float sweepPct = 25.0f;
    // Part of the record, although "synth.morph", the amount, is not.
    bool morphOn = false;
    float morphHue = 0.35f;
    std::uint8_t morphVariation = 1; ///< 1..8
    float pitchEnvSt = 0.0f;
    float pitchEnvMs = 60.0f;
    float clickPct = 0.0f;
    float clickTone = 0.0f;
    std::uint8_t noiseMode = 2;
    float noiseDecayMs = 0.0f;
    float attackMs = 1.0f;
    float velLevelPct = 100.0f;
    float velCutoffPct = 0.0f;
    float velPitchPct = 0.0f;
    float velDecayPct = 0.0f;
    float humanizePct = 0.0f;
    bool polarityFlip = false;
    float offsetMs = 0.0f;
    float attackDuckMs = 0.0f;
    std::uint8_t filterMode = 0;
    float osc2LevelPct = 0.0f;
    std::uint8_t osc2Ratio = 0;
    // Together with velRangeMaxPct this spans 0 to 100 by default. Nothing in the record keeps the
    // minimum below the maximum.
    float velRangeMinPct = 0.0f;
    float velRangeMaxPct = 100.0f;
    float noiseWidthPct = 100.0f;

    // Strictly above zero, so 0, a negative amount and NaN all count as off. With the defaults
    // this one is on at 100 and velCutoffOn is off at 0.
    bool velLevelOn() const noexcept { return velLevelPct > 0.0f; }
    bool velCutoffOn() const noexcept { return velCutoffPct > 0.0f; }

    /// Calls `visit(suffix, field)` for every field of a record, constant or not, with its parameter's suffix.
    static void forEachField(auto& synth, auto&& visit)
    {
        // Fields arrive as references to float, bool or std::uint8_t, so the visitor has to accept
        // all three, and it can write to them when the record is not constant. A visitor that
        // assigns a plain float to a std::uint8_t must bring it into 0..255 first, since
        // converting a value beyond that is undefined. The list is kept by hand: a field added
        // above without a line here would still take part in the equality but never reach a
        // visitor.
        visit("synth.wave", synth.wave);
        visit("synth.freq", synth.freqHz);
        visit("synth.drop", synth.dropPct);
        visit("synth.decay", synth.decayMs);
        visit("synth.noise", synth.noisePct);
        visit("synth.noisef", synth.noiseFilterHz);
        visit("synth.cutoff", synth.cutoffHz);
        visit("synth.reso", synth.resoPct);
        visit("synth.drive", synth.driveDb);
        visit("synth.sweep", synth.sweepPct);
        visit("synth.morphon", synth.morphOn);
        visit("synth.morphhue", synth.morphHue);
        visit("synth.morphvariation", synth.morphVariation);
        visit("synth.pitchenv", synth.pitchEnvSt);
        visit("synth.pitchtime", synth.pitchEnvMs);
        visit("synth.click", synth.clickPct);
        visit("synth.clicktone", synth.clickTone);
        visit("synth.noisemode", synth.noiseMode);
        visit("synth.noisedecay", synth.noiseDecayMs);
        visit("synth.attack", synth.attackMs);
        visit("synth.vellevel", synth.velLevelPct);
        visit("synth.velcutoff", synth.velCutoffPct);
        visit("synth.velpitch", synth.velPitchPct);
        visit("synth.veldecay", synth.velDecayPct);
        visit("synth.humanize", synth.humanizePct);
        visit("synth.polarity", synth.polarityFlip);
        visit("synth.offset", synth.offsetMs);
        visit("synth.duck", synth.attackDuckMs);
        visit("synth.fmode", synth.filterMode);
        visit("synth.osc2", synth.osc2LevelPct);
        visit("synth.osc2ratio", synth.osc2Ratio);
        visit("synth.velmin", synth.velRangeMinPct);
        visit("synth.velmax", synth.velRangeMaxPct);
        visit("synth.noisewidth", synth.noiseWidthPct);
    }

    // Floats are compared exactly, so a rounding difference makes two records unequal, and a
    // record that holds NaN does not even equal itself.
    bool operator==(const LaneSynthState&) const = default;
};

} // namespace bt6::state
