/*
 * Turns a constant table of drum settings into the editor's recipes, and recognises a lane's
 * settings as one of them. build() copies a row into a LaneSynthState, and factoryRecipes() does
 * that for the whole table on its first call, then hands out the same array. Matching runs the
 * other way: findFactoryRecipe() tries the indices in turn with recipeMatches(), which borrows the
 * record's own morph fields through withLaneMorph() and then compares complete records. A setting
 * that has no column in the table still takes part in that comparison, with its default value.
 */
#include "ui/synthed/logic/SynthRecipes.h"

#include <algorithm>

namespace bt6::ui::synthed::logic {
namespace {

/// One row of the recipe tables, in the order of their columns.
struct RecipeRow {
    // The rows fill these fields by position, so adding or moving a field means changing every row
    // in step. Long runs of neighbours are floats, and two swapped numbers among them still
    // compile.
    std::string_view name;
    RecipeFamily family;
    // A literal above 255 in one of the uint8_t columns does not compile, because braces refuse a
    // narrowing constant. Whole numbers in the float columns pass, since float holds them exactly.
    std::uint8_t wave;
    float freq, drop, decay, noise, noisef, cutoff, reso, drive, sweep;
    std::uint8_t fmode;
    float pitchenv, pitchtime, click, clicktone;
    std::uint8_t noisemode;
    float noisedecay, attack, vellevel, velcutoff, velpitch, veldecay, humanize, osc2;
    std::uint8_t osc2ratio;
    std::string_view note;
};

using F = RecipeFamily;

// clang-format off
constexpr std::array<RecipeRow, recipeCount> rows{{
    {"808 KICK", F::Kick, 4, 48, 0, 480, 0, 3500, 4000, 0, 2, 0, 0, 14, 45, 25, 30, 2, 0, 0, 100, 0, 50, 0, 0, 0, 0,
     "A sine around 40-50 Hz that starts about 2.2 times higher and falls over 45 ms, with a click and a long tail."},
    {"909 KICK", F::Kick, 2, 55, 0, 260, 0, 3500, 2500, 5, 8, 40, 0, 19, 250, 40, 60, 2, 0, 0, 100, 0, 40, 0, 0, 0, 0,
     "A triangle pushed into the waveshaper and a low-pass that sweeps over 250 ms, with its own click."},
    {"808 SNARE", F::Snare, 4, 160, 0, 300, 65, 2500, 9000, 0, 1, 0, 0, 5, 30, 15, 0, 2, 350, 1, 100, 0, 0, 30, 0, 0, 0,
     "A sine near 160 Hz ringing for 300 ms under high-passed noise that decays on its own over 350 ms."},
    {"909 SNARE", F::Snare, 2, 180, 0, 150, 70, 4000, 12000, 5, 3, 10, 0, 7, 40, 35, 40, 2, 220, 1, 100, 60, 0, 40, 0, 60, 3,
     "The 180 and 330 Hz shell pair (OSC 2 at SNARE) with bright high-passed wires on a decay of their own."},
    {"808 TOM", F::Tom, 2, 90, 0, 140, 8, 800, 5000, 0, 0, 0, 0, 4, 400, 0, 0, 0, 0, 1, 100, 0, 0, 0, 0, 0, 0,
     "A tone that bends up 4 semitones slowly, decays in 140 ms, and carries a whisper of low-passed noise."},
    {"909 TOM", F::Tom, 2, 110, 0, 320, 5, 3000, 3000, 10, 3, 50, 0, 7, 150, 0, 0, 2, 0, 1, 100, 0, 40, 0, 0, 60, 2,
     "Two triangles a fifth apart, +7 semitones over 150 ms, through a low-pass that the envelope sweeps."},
    {"CLOSED HAT", F::HatAndCymbal, 6, 40, 0, 50, 45, 7000, 10000, 40, 0, 0, 1, 0, 60, 0, 0, 2, 40, 0, 120, 0, 0, 60, 10, 0, 0,
     "The six-square cluster near 40 Hz through a band-pass near 10 kHz, with high-passed noise near 7 kHz; 50 ms."},
    {"OPEN HAT", F::HatAndCymbal, 6, 40, 0, 500, 45, 7000, 10000, 40, 0, 0, 1, 0, 60, 0, 0, 2, 500, 0, 120, 0, 0, 0, 8, 0, 0,
     "The closed hat opened up to the 500 ms decay ceiling."},
    {"CYMBAL", F::HatAndCymbal, 6, 52, 0, 500, 55, 7000, 8000, 25, 2, 0, 1, 0, 60, 0, 0, 2, 500, 0, 120, 0, 0, 0, 6, 0, 0,
     "A cluster near 52 Hz through an 8 kHz band-pass, at the longest decay."},
    {"ZAP", F::Perc, 3, 400, 0, 180, 0, 3500, 8000, 20, 6, 60, 0, -36, 120, 20, 0, 2, 0, 1, 100, 0, 100, 0, 0, 0, 0,
     "A driven saw whose pitch falls the full 36 semitones in 120 ms; harder hits fall deeper."},
    {"808 CLAP", F::Clap, 4, 10, 0, 90, 100, 1000, 400, 0, 4, 0, 2, 0, 60, 30, 60, 1, 0, 0, 100, 0, 0, 30, 15, 0, 0,
     "Only the noise leg, band-passed near 1 kHz: one 90 ms burst."},
    {"909 CLAP", F::Clap, 4, 10, 0, 140, 100, 1200, 300, 0, 2, 0, 2, 0, 60, 45, 30, 1, 0, 0, 100, 0, 0, 40, 12, 0, 0,
     "Band-passed noise near 1.2 kHz: one 140 ms burst."},
    {"RIM", F::Perc, 4, 520, 0, 40, 15, 4000, 9000, 0, 6, 0, 0, 6, 20, 60, 50, 2, 0, 0, 120, 0, 0, 0, 0, 0, 0,
     "A 520 Hz sine, 40 ms long, bending +6 semitones over 20 ms behind a hard click."},
    {"COWBELL", F::Perc, 5, 540, 0, 120, 0, 3500, 2640, 30, 3, 0, 1, 0, 60, 20, 20, 2, 0, 0, 110, 0, 0, 0, 0, 100, 2,
     "Squares at 540 Hz with OSC 2 a fifth up, into a band-pass near 2.6 kHz."},
    {"SUB KICK", F::Kick, 4, 50, 10, 380, 0, 3500, 2000, 0, 1, 0, 0, 6, 30, 15, 0, 2, 0, 0, 100, 0, 30, 0, 0, 70, 0,
     "A sine near 50 Hz with OSC 2 an octave below, a short +6 semitone sweep and a long tail."},
    {"TIGHT KICK", F::Kick, 4, 62, 0, 120, 0, 3500, 3000, 0, 3, 25, 0, 10, 20, 55, 70, 2, 0, 0, 110, 0, 25, 0, 0, 0, 0,
     "A 62 Hz sine over 120 ms, a quick +10 semitone bend in 20 ms and a hard click."},
    {"ACOUSTIC SNARE", F::Snare, 2, 190, 0, 120, 85, 3200, 11000, 0, 2, 25, 0, 6, 25, 20, 0, 2, 420, 1, 115, 0, 0, 35, 0, 0, 0,
     "A 190 Hz shell tone under a 420 ms rattle of wires."},
    {"RIMSHOT SNARE", F::Snare, 4, 340, 0, 60, 45, 5000, 12000, 10, 4, 25, 0, 9, 20, 60, 55, 2, 70, 1, 100, 0, 0, 0, 0, 45, 3,
     "A 340 Hz shell pair (OSC 2 at SNARE) struck at the rim: 60 ms, a hard click and short bright wires."},
    {"HIGH TOM", F::Tom, 2, 180, 0, 90, 6, 1200, 6000, 0, 1, 25, 0, 4, 260, 10, 0, 0, 0, 1, 100, 0, 0, 0, 0, 0, 0,
     "A tom tone tuned to 180 Hz, 90 ms long."},
    {"FLOOR TOM", F::Tom, 2, 62, 0, 320, 10, 600, 3500, 0, 2, 25, 0, 5, 500, 8, 0, 0, 0, 1, 100, 0, 0, 0, 0, 35, 0,
     "62 Hz with a SUB partner and a slow 500 ms bend; 320 ms."},
    {"RIDE", F::HatAndCymbal, 6, 60, 0, 500, 40, 9000, 9000, 20, 1, 25, 1, 0, 60, 0, 0, 2, 500, 0, 115, 0, 0, 40, 8, 0, 0,
     "The cluster through a 9 kHz band-pass, held at the decay ceiling."},
    {"HAND CLAP", F::Clap, 4, 800, 0, 12, 100, 1600, 9000, 15, 3, 25, 0, 0, 60, 0, 0, 1, 220, 1, 110, 0, 0, 0, 12, 0, 0,
     "One burst of band-passed noise near 1.6 kHz, 220 ms long."},
    {"ROOM CLAP", F::Clap, 4, 900, 0, 10, 100, 2200, 11000, 10, 2, 25, 0, 0, 60, 0, 0, 1, 450, 1, 100, 0, 0, 30, 0, 0, 0,
     "The clap burst with a 450 ms tail of noise."},
    {"CLAVE", F::Perc, 4, 1200, 0, 45, 5, 6000, 12000, 0, 2, 25, 0, 4, 20, 45, 80, 2, 20, 1, 100, 0, 0, 0, 0, 0, 0,
     "A 1.2 kHz sine, 45 ms long, behind a hard tonal click."},
}};
// clang-format on

SynthRecipe build(const RecipeRow& row)
{
    // Starts from the defaults, so whatever has no column, such as the three morph fields, keeps
    // the value that LaneSynthState gives it.
    state::LaneSynthState s;
    // Assigned by name, so the order of the fields in LaneSynthState does not matter here. The 808
    // TOM row, for example, begins 2, 90, 0, 140, 8, 800, 5000 and gives wave 2, freqHz 90,
    // dropPct 0, decayMs 140, noisePct 8, noiseFilterHz 800 and cutoffHz 5000.
    s.wave = row.wave;
    s.freqHz = row.freq;
    s.dropPct = row.drop;
    s.decayMs = row.decay;
    s.noisePct = row.noise;
    s.noiseFilterHz = row.noisef;
    s.cutoffHz = row.cutoff;
    s.resoPct = row.reso;
    s.driveDb = row.drive;
    s.sweepPct = row.sweep;
    s.filterMode = row.fmode;
    s.pitchEnvSt = row.pitchenv;
    s.pitchEnvMs = row.pitchtime;
    s.clickPct = row.click;
    s.clickTone = row.clicktone;
    s.noiseMode = row.noisemode;
    s.noiseDecayMs = row.noisedecay;
    s.attackMs = row.attack;
    s.velLevelPct = row.vellevel;
    s.velCutoffPct = row.velcutoff;
    s.velPitchPct = row.velpitch;
    s.velDecayPct = row.veldecay;
    s.humanizePct = row.humanize;
    s.osc2LevelPct = row.osc2;
    s.osc2Ratio = row.osc2ratio;
    // Follows the member order of SynthRecipe, which puts the note second and the family last,
    // unlike the row. Both views point at string literals, so they stay valid for the whole run.
    return {row.name, row.note, s, row.family};
}

} // namespace

std::string_view familyName(RecipeFamily family)
{
    // In the order of the enum's values, because the value is the index.
    static constexpr std::array<std::string_view, recipeFamilyCount> names{"KICK", "SNARE", "TOM", "HAT & CYMBAL",
                                                                           "CLAP", "PERC"};
    // A value past the last family is held at the last name: a cast 9 becomes index 5 and reads
    // "PERC".
    return names[std::min<std::size_t>(static_cast<std::size_t>(family), names.size() - 1)];
}

const std::array<SynthRecipe, recipeCount>& factoryRecipes()
{
    // A local static is initialised once, by the first caller, while other threads that arrive
    // meanwhile wait. The returned reference therefore stays valid and always names the finished
    // table.
    static const auto table = [] {
        std::array<SynthRecipe, recipeCount> built;
        // Row i becomes recipe i, so a row inserted in the middle shifts the index of each recipe
        // after it.
        for (std::size_t i = 0; i < rows.size(); ++i)
            built[i] = build(rows[i]);
        return built;
    }();
    return table;
}

state::LaneSynthState withLaneMorph(const state::LaneSynthState& recipe, const state::LaneSynthState& lane)
{
    // Works on a copy, so the shared table can be passed in as the recipe without being changed.
    auto mixed = recipe;
    mixed.morphOn = lane.morphOn;
    mixed.morphHue = lane.morphHue;
    mixed.morphVariation = lane.morphVariation;
    return mixed;
}

bool recipeMatches(const state::LaneSynthState& record, int recipeIndex)
{
    // Checked before the cast, which would turn -1 into a huge index. The -1 that
    // findFactoryRecipe() gives for no match can thus be passed in and simply yields false.
    if (recipeIndex < 0 || recipeIndex >= recipeCount)
        return false;
    // The record's morph fields go into the copy first, so both sides agree on those three and the
    // remaining settings decide the result.
    return withLaneMorph(factoryRecipes()[static_cast<std::size_t>(recipeIndex)].settings, record) == record;
}

int findFactoryRecipe(const state::LaneSynthState& record)
{
    // Counts upwards, so the lowest index wins if two recipes hold the same settings.
    for (int i = 0; i < recipeCount; ++i)
        if (recipeMatches(record, i))
            return i;
    return -1;
}

} // namespace bt6::ui::synthed::logic
