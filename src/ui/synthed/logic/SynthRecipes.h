#pragma once

#include "params/lane/LaneSynthState.h"

#include <array>
#include <cstdint>
#include <string_view>

// The factory recipes of the drum synth. The table is built once and never changes, so any thread may read it.
namespace bt6::ui::synthed::logic {

/// The families in the order that the preset chooser lists them.
enum class RecipeFamily : std::uint8_t { Kick, Snare, Tom, HatAndCymbal, Clap, Perc };

inline constexpr int recipeFamilyCount = 6;

/// "KICK", "SNARE", "TOM", "HAT & CYMBAL", "CLAP", "PERC".
std::string_view familyName(RecipeFamily);

struct SynthRecipe {
    std::string_view name;
    std::string_view note; ///< One line of sound design for the chooser's tooltip.
    state::LaneSynthState settings;
    RecipeFamily family = RecipeFamily::Kick;
};

inline constexpr int recipeCount = 24;

/// The index of a recipe is its identity everywhere in the editor.
const std::array<SynthRecipe, recipeCount>& factoryRecipes();

/// Whether the record is the recipe, apart from the lane's own morph on, hue and variation.
bool recipeMatches(const state::LaneSynthState&, int recipeIndex);

/// The lowest index that matches, or -1.
int findFactoryRecipe(const state::LaneSynthState&);

/// The recipe's settings with the record's morph on, hue and variation.
state::LaneSynthState withLaneMorph(const state::LaneSynthState& recipe, const state::LaneSynthState& lane);

} // namespace bt6::ui::synthed::logic
