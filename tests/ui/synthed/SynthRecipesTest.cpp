/*
 * Checks that factory recipes can be recognised from their settings, both directly and after a
 * trip through the plugin's parameters. The first test compares the records in memory and shows
 * which differences the match ignores. The second writes each recipe into the parameters of one
 * lane, reads that lane back and looks the recipe up again.
 */
#include "params/Catalogue.h"
#include "support/gui/ParameterProcessor.h"
#include "ui/synthed/logic/SynthRecipes.h"
#include "ui/synthed/logic/WrittenValues.h"

#include <gtest/gtest.h>

namespace bt6::ui::synthed::logic {
namespace {

TEST(SynthRecipes, AreTwentyFourAndMatchOnlyThemselvesWhateverTheLanesMorph)
{
    const auto& recipes = factoryRecipes();
    EXPECT_EQ(findFactoryRecipe(state::LaneSynthState{}), -1);
    for (int i = 0; i < recipeCount; ++i) {
        const auto& recipe = recipes[static_cast<std::size_t>(i)];
        // Getting the same index back also rules out two recipes with matching settings, since one
        // of the pair would then be found under the other's number.
        EXPECT_EQ(findFactoryRecipe(recipe.settings), i) << recipe.name;
        EXPECT_EQ(recipe.settings.velCutoffOn(), i == 3) << recipe.name;
        EXPECT_TRUE(recipe.settings.velLevelOn()) << recipe.name;
        EXPECT_FALSE(recipe.note.empty()) << recipe.name;
    }
    EXPECT_EQ(recipes[7].name, "OPEN HAT");
    EXPECT_EQ(recipes[7].settings.noiseDecayMs, 500.0f);
    EXPECT_EQ(recipes[3].settings.osc2Ratio, 3);
    EXPECT_EQ(recipes[9].settings.pitchEnvSt, -36.0f);

    state::LaneSynthState lane;
    lane.morphOn = true;
    lane.morphHue = 0.8f;
    lane.morphVariation = 5;
    // The lane's morph fields are laid over the recipe and the match still holds, while one
    // percent more sweep ends it.
    auto applied = withLaneMorph(recipes[7].settings, lane);
    EXPECT_EQ(findFactoryRecipe(applied), 7);
    EXPECT_EQ(applied.morphVariation, 5);
    applied.sweepPct += 1.0f;
    EXPECT_FALSE(recipeMatches(applied, 7));
}

TEST(SynthRecipes, SurviveTheWriteAndReadBackThroughTheParameters)
{
    test::ParameterProcessor processor;
    constexpr int lane = 3;
    int inexact = 0;
    for (int i = 0; i < recipeCount; ++i) {
        const auto& settings = factoryRecipes()[static_cast<std::size_t>(i)].settings;
        state::LaneSynthState read;
        state::LaneSynthState::forEachField(settings, [&](std::string_view suffix, auto value) {
            const auto id = juce::String(params::laneParamId(lane, suffix));
            auto* parameter = processor.apvts.getParameter(id);
            // ASSERT_NE returns from this lambda alone, so the remaining fields are still visited.
            ASSERT_NE(parameter, nullptr) << id;
            parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(value)));
        });
        state::LaneSynthState::forEachField(read, [&](std::string_view suffix, auto& field) {
            const auto id = juce::String(params::laneParamId(lane, suffix));
            field = static_cast<std::remove_reference_t<decltype(field)>>(processor.apvts.getRawParameterValue(id)->load());
        });
        // Counts recipes that plain reading fails to recognise. At least one must exist, or the
        // check through withWrittenValues below would pass without that function being needed.
        inexact += findFactoryRecipe(read) != i ? 1 : 0;
        EXPECT_EQ(findFactoryRecipe(withWrittenValues(processor.apvts, lane, read)), i)
            << factoryRecipes()[static_cast<std::size_t>(i)].name;
    }
    // Read back as the parameters hold them, some recipes differ from themselves in a last bit.
    EXPECT_GT(inexact, 0);
}

} // namespace
} // namespace bt6::ui::synthed::logic
