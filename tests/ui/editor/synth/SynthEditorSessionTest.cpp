/*
 * Plays a snare through a complete processor while the synth editor is operated on top of it, and
 * judges the edits by the rendered sound. A test opens the overlay from the mix strip, changes
 * something through its controls or hooks, and compares renders made from the same fresh start.
 * Undo, saved state and the overlay's own one-hit render are held against what the lane plays.
 */
#include "drums/Sets.h"
#include "library/folders/LibraryFolders.h"
#include "library/folders/StarterSounds.h"
#include "processor/Loadout.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/SnareOnMixPage.h"
#include "support/gui/StateBytes.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/mix/MixView.h"
#include "ui/synthed/SynthEditOverlay.h"
#include "ui/synthed/logic/SynthRecipes.h"
#include "ui/synthed/overlay/MorphBrowser.h"

#include <gtest/gtest.h>

namespace bt6::ui::synthed {
namespace {

using namespace test;

/// The largest difference between two renders.
float distance(const Signal& a, const Signal& b)
{
    // Compares only the length both signals share: {0, 0.5} against {0, 0.2, 1} gives 0.3, and the
    // extra sample is ignored. An empty signal gives 0.
    float largest = 0.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

/// Below the tails that one render leaves in the next.
constexpr float sameRender = 1e-5f;

struct SynthSession : testing::Test, SnareOnMixPage {
    // A fatal failure here keeps the test body from running on a session that did not open.
    void SetUp() override { ASSERT_TRUE(open()); }

    // The pump lets the click take effect before the overlay is looked up. Tests fetch the overlay
    // again after closing it.
    SynthEditOverlay& openFromTheStrip()
    {
        click(control(editor, "Snare wave glyph"));
        pumpPending();
        return control<SynthEditOverlay>(editor, "Synth editor");
    }

    void close()
    {
        click(control(editor, "Close synth editor"));
        pumpPending();
    }

    std::string preset() { return control<juce::ComboBox>(editor, "Preset").getText().toStdString(); }

    /// From a fresh start, as an export makes one: the synth numbers its notes, and each note's noise follows its number.
    Signal renderHits()
    {
        // Preparing anew restarts the note numbers, which makes two renders comparable. The output
        // of 32 silent blocks is thrown away, then one burst of noise is played 1000 samples in,
        // and the first channel is returned.
        host.prepare(rate, blockSize, true);
        processor.timerCallback();
        host.play(Signal(32 * blockSize));
        auto input = decayingNoise(3000, 2);
        input.resize(64 * blockSize);
        return host.play(delayed(input, 1000)).channels[0];
    }
};

TEST_F(SynthSession, TheStripOpensTheEditorWhoseGesturesAreHeardAndUndoneBitForBit)
{
    auto& overlay = openFromTheStrip();
    EXPECT_EQ(control<juce::Label>(overlay, "Synth editor name").getText().toStdString(), "Snare \xE2\x80\x94 Synth");
    const auto sampleOnly = renderHits();

    // The synth is still off, so choosing a preset must not change the sound beyond the tails.
    choose(control<juce::ComboBox>(overlay, "Preset"), "909 SNARE");
    EXPECT_LT(distance(renderHits(), sampleOnly), sameRender);
    click(control(overlay, "Synth enable"));
    EXPECT_EQ(lastStep(), "Synth on/off");
    ASSERT_EQ(context.parameters.getRawParameterValue("snare.synth.on")->load(), 1.0f);
    const auto withSynth = renderHits();
    EXPECT_GT(distance(withSynth, sampleOnly), 0.01f);

    auto& pitch = control(overlay, "Pitch curve");
    drag(pitch, {40, 20}, {120, 60});
    EXPECT_EQ(lastStep(), "Synth edit");
    EXPECT_GT(distance(renderHits(), withSynth), 0.01f);
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
    pumpPending();
    // Exact equality is possible because both renders start afresh with the same note numbers and
    // noise.
    EXPECT_EQ(distance(renderHits(), withSynth), 0.0f); // bit for bit

    close();
    openFromTheStrip();
    EXPECT_EQ(preset(), "909 SNARE");
}

TEST_F(SynthSession, TheScopesHitIsWhatTheLanePlays)
{
    // Noise follows the note's number, which the scope's hit and the lane's need not share, so it
    // is set to zero.
    for (const auto& [id, value] : std::initializer_list<std::pair<std::string_view, float>>{
             {"snare.synth.on", 1.0f}, {"snare.synth.level", 100.0f}, {"snare.synth.noise", 0.0f},
             {"snare.synth.humanize", 0.0f}, {"snare.synth.vellevel", 0.0f}, {"snare.synth.decay", 120.0f}})
        set(id, value);
    auto& overlay = openFromTheStrip();
    const auto output = renderHits();
    const auto& hit = overlay.oneHitRender();
    ASSERT_EQ(hit.sampleRate, rate);

    // The lane plays later than the scope's hit, so the first sample that is not zero is taken as
    // the common start.
    const auto onset = std::ranges::find_if(output, [](float x) { return std::abs(x) > 0.0f; }) - output.begin();
    const auto compared = std::min<std::ptrdiff_t>(hit.length, std::ssize(output) - onset);
    // For a hit of 4000 samples more than 3000 must be compared, so a late or silent output cannot
    // pass on a short stretch.
    ASSERT_GT(compared, hit.length * 3 / 4);
    double error = 0.0, reference = 0.0;
    for (std::ptrdiff_t i = 0; i < compared; ++i) {
        const double expected = hit.solidLeft[static_cast<std::size_t>(i)];
        error += std::pow(output[static_cast<std::size_t>(onset + i)] - expected, 2.0);
        reference += expected * expected;
    }
    // The error's energy must stay below 1e-10 of the reference's, about 1e-5 in amplitude. An
    // exact match gives minus infinity and passes.
    EXPECT_LT(10.0 * std::log10(error / reference), -100.0);
}

TEST_F(SynthSession, EveryRecipeSurvivesTheProcessorsStateAndAReopening)
{
    for (int i = 0; i < logic::recipeCount; ++i) {
        auto& overlay = openFromTheStrip();
        overlay.applyRecipe(i);
        close();
        // The overlay is closed before the round trip, so the name read after reopening cannot
        // come from the old overlay.
        host.restoreState(host.saveState());
        ASSERT_TRUE(settle());
        openFromTheStrip();
        EXPECT_EQ(preset(), logic::factoryRecipes()[static_cast<std::size_t>(i)].name);
        close();
    }
}

TEST_F(SynthSession, ANewUserFindsEachShippedMorphBankOnceInTheBrowser)
{
    auto& overlay = openFromTheStrip();
    click(control(overlay, "Select morph"));
    const auto& browser = overlay.morphBrowser();
    ASSERT_TRUE(browser.isVisible());
    std::vector<std::string> labels;
    for (const auto& row : browser.rows)
        labels.push_back(row.label.toStdString());
    // Zero would mean a missing bank, two a bank listed twice.
    EXPECT_EQ(std::ranges::count(labels, "Starter Bodies"), 1) << testing::PrintToString(labels);
    EXPECT_TRUE(lib::morphFilesFolder().isDirectory()) << "the user's own banks still have their folder";
}

TEST_F(SynthSession, AMorphBankIsOneUndoStepAndADamagedOneKeepsTheBankThatPlays)
{
    const auto shipped = lib::factoryMorphFolder().getChildFile("Starter Bodies.morph");
    ASSERT_TRUE(shipped.existsAsFile());
    auto& overlay = openFromTheStrip();
    const auto& hooks = overlay.hooks();
    const auto bankOf = [&] { return context.reverbs.morphState(core::Lane::Snare).bank; };
    const auto before = bankOf();

    set("snare.synth.morphon", 1.0f);
    set("snare.synth.morph", 100.0f);
    // Rendered with the morph already switched on, so the later difference comes from the bank
    // alone.
    const auto unmorphed = renderHits();
    // An empty string means success; otherwise the hook returns the error text.
    EXPECT_EQ(hooks.loadMorph(core::Lane::Snare, shipped.getFullPathName().toStdString()), "");
    EXPECT_EQ(lastStep(), "Morph bank");
    const auto loaded = bankOf();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, before);
    EXPECT_GT(distance(renderHits(), unmorphed), 0.01f);

    juce::MemoryBlock bytes;
    ASSERT_TRUE(shipped.loadFileAsData(bytes));
    const auto truncated = juce::File(scratchPath("Truncated.morph"));
    // Half of a valid file keeps its beginning intact, so the damage lies in what is missing.
    ASSERT_TRUE(truncated.replaceWithData(bytes.getData(), bytes.getSize() / 2));
    EXPECT_NE(hooks.loadMorph(core::Lane::Snare, truncated.getFullPathName().toStdString()), "");
    EXPECT_EQ(bankOf(), loaded);
    EXPECT_TRUE(overlay.morphCardName().endsWith(" (missing)"));

    // The failed load counts as a step of its own. The first undo clears its error and leaves the
    // bank alone; the second brings back the earlier bank.
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
    EXPECT_EQ(bankOf(), loaded);
    EXPECT_EQ(hooks.morphError(core::Lane::Snare), "");
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
    EXPECT_EQ(bankOf(), before);
    // A prepared seed of 10 would have to give 312 here.
    EXPECT_EQ(hooks.oneHitSeed(core::Lane::Snare), context.engine.preparedSpec().seed * 31 + 2);
}

} // namespace
} // namespace bt6::ui::synthed
