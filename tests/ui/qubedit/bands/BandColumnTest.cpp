/*
 * Checks one band's column of chips against a real model: which chips it shows and where, how
 * mouse gestures turn into callbacks, and how selection, solo, suggestions and flashes look. A
 * test fills the model, changes it, then refreshes the column, since the column takes its state
 * from the model during update(). Where gestures matter, the callbacks write to a shared log whose
 * exact content and order are compared. Chips are found by sample name, so the names given by the
 * fixture must stay unique.
 */
#include "ui/qubedit/bands/BandColumn.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/bands/FlashTracker.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using namespace test;
using testing::ElementsAre;

/// A new set whose bands hold the given numbers of samples, named "b<band>s<n>".
struct Bands : testing::Test {
    logic::QubEditModel model;
    std::vector<std::string> calls;

    // Starts from a new set each time, so samples and uids from an earlier fill are gone. A failed
    // ASSERT leaves just this function and the test body goes on. The selection is emptied at the
    // end so that tests start with nothing selected.
    void fill(std::vector<int> perBand)
    {
        model.resetToNew();
        for (std::size_t band = 0; band < perBand.size(); ++band)
            for (int n = 0; n < perBand[band]; ++n)
                ASSERT_TRUE(model.addNewSample({.name = "b" + std::to_string(band) + "s" + std::to_string(n),
                                                .bandPosition = static_cast<std::int32_t>(band),
                                                .frames = 10}));
        model.selection.clear();
    }

    std::uint64_t uidOf(const std::string& name) const
    {
        for (const auto& sample : model.samples)
            if (sample.name == name)
                return sample.uid;
        // ASSERT macros need a void function, so a missing name is reported by throwing, which
        // gtest counts as a failure of the test.
        throw std::runtime_error("no sample " + name);
    }

    /// Logs every callback and runs the model's selection as the editor does.
    void wire(BandColumn& column)
    {
        auto& c = column.callbacks;
        // The log entry is followed by a real selection, so tests can check both the gesture and
        // what it does to model.selection. The other callbacks just log and leave the model as it
        // is.
        c.onChipClick = [this](std::uint64_t uid, juce::ModifierKeys keys) {
            calls.push_back("click " + std::to_string(uid));
            model.select(uid, keys.isShiftDown(), keys.isCtrlDown());
        };
        c.onChipPreview = [this](std::uint64_t uid) { calls.push_back("preview " + std::to_string(uid)); };
        c.onChipMute = [this](std::uint64_t uid, bool muted) {
            calls.push_back("mute " + std::to_string(uid) + (muted ? " on" : " off"));
        };
        c.onChipDragMove = [this](std::uint64_t uid, juce::Point<int>) {
            calls.push_back("drag " + std::to_string(uid));
        };
        // The suffix appears when the drag ended as a drop, so a cancelled drag would show up as a
        // different entry.
        c.onChipDragEnd = [this](std::uint64_t uid, bool committed) {
            calls.push_back("drop " + std::to_string(uid) + (committed ? " committed" : ""));
        };
        c.onChipMenu = [this](std::uint64_t uid, juce::Point<int>) { calls.push_back("menu " + std::to_string(uid)); };
        c.onChipDoubleClick = [this](std::uint64_t uid) { calls.push_back("open " + std::to_string(uid)); };
        c.onBandMenu = [this](std::int32_t band, juce::Point<int>) {
            calls.push_back("band menu " + std::to_string(band));
        };
        c.onDeleteBand = [this](std::int32_t band) { calls.push_back("delete " + std::to_string(band)); };
        c.onRenameBand = [this](std::int32_t band, const std::string& name) {
            calls.push_back("rename " + std::to_string(band) + " " + name);
        };
        c.onEmptyClick = [this] { calls.push_back("empty"); };
    }

    static std::vector<std::string> titles(const BandColumn& column)
    {
        std::vector<std::string> shown;
        for (auto* chip : column.shownChips())
            shown.push_back(chip->getTitle().toStdString());
        return shown;
    }

    // Runs one update with a full chip budget of its own. Tests that need several columns to share
    // a budget call update() directly.
    void refresh(BandColumn& column, int band = 0, int viewport = 300)
    {
        int budget = chipsPerRefresh;
        column.update(model, band, 0, viewport, viewport, budget);
    }
};

TEST_F(Bands, ShowsTheVisibleSamplesInOneOrTwoSubColumns)
{
    fill({12, 0});
    BandColumn column, empty;
    column.setBounds(0, 0, 206, 300);
    empty.setBounds(206, 0, 206, 300);
    refresh(column);
    refresh(empty, 1);

    // 300 pixels hold (300 - 14) / 26 = 11 rows, so the twelfth sample forces a second sub-column.
    EXPECT_EQ(column.grid(), (ColumnGrid{2, 11}));
    const auto chips = column.shownChips();
    ASSERT_EQ(chips.size(), 12u);
    EXPECT_EQ(chips[10]->getTitle(), "b0s10");
    EXPECT_EQ(chips[10]->getBounds(), juce::Rectangle<int>(3, 10 * 26 + 14, 96, 22));
    // Position 11 is the first row of the second sub-column: each is (206 - 6) / 2 = 100 pixels
    // wide, which moves x from 3 to 103.
    EXPECT_EQ(chips[11]->getBounds(), juce::Rectangle<int>(103, 14, 96, 22));
    EXPECT_EQ(empty.grid(), (ColumnGrid{1, 1}));
    EXPECT_TRUE(empty.shownChips().empty());

    // Chips are reused, and those no longer needed hide.
    model.moveSamplesToBand({uidOf("b0s0"), uidOf("b0s1")}, 1);
    // Ten samples remain and fit into one sub-column. The two spare chips stay as hidden children,
    // so the child count does not drop.
    refresh(column);
    EXPECT_EQ(column.grid(), (ColumnGrid{1, 10}));
    EXPECT_EQ(column.getNumChildComponents(), 13) << "twelve chips and the rename field";
    EXPECT_EQ(titles(column).front(), "b0s2");
    EXPECT_EQ(findControl(column, "b0s1"), nullptr) << "a moved sample leaves no chip behind";
}

TEST_F(Bands, TheFirstColumnsOfAPassTakeTheWholeChipBudget)
{
    fill({300, 5});
    BandColumn first, second;
    first.setBounds(0, 0, 206, 4000);
    second.setBounds(206, 0, 206, 4000);
    // The budget is passed by reference and used up across calls. The first column has 300 visible
    // samples and takes all 256, leaving 0 for the second although it has five.
    int budget = chipsPerRefresh;
    first.update(model, 0, 0, 4000, 4000, budget);
    second.update(model, 1, 0, 4000, 4000, budget);
    EXPECT_EQ(first.shownChips().size(), 256u);
    EXPECT_TRUE(second.shownChips().empty());
}

TEST_F(Bands, ChipGesturesReachTheirCallbacks)
{
    fill({3});
    BandColumn column;
    column.setBounds(0, 0, 200, 300);
    wire(column);
    refresh(column);
    auto& chip = control<QubChip>(column, "b0s1");
    const auto id = std::to_string(chip.sampleUid());
    const int y = chip.getHeight() / 2;

    // Horizontal distance alone decides whether a press becomes a drag, so forty pixels downwards
    // still end as a click.
    Press vertical(chip, {20, y});
    vertical.moveTo({20, y + 40});
    vertical.release();
    EXPECT_THAT(calls, ElementsAre("click " + id)) << "a vertical drag is a click";

    calls.clear();
    Press sideways(chip, {20, y});
    // Eight pixels are not yet a drag and the ninth is. The log is still empty here because a
    // click is reported on release, not on press; once the drag has begun, the release reports a
    // drop instead of a click.
    sideways.moveTo({28, y});
    EXPECT_TRUE(calls.empty());
    sideways.moveTo({29, y});
    sideways.release();
    EXPECT_THAT(calls, ElementsAre("drag " + id, "drop " + id + " committed"));

    calls.clear();
    // The cells are computed from the chip's actual size, without a solo cell, so the clicks land
    // on the buttons whatever the chip's width. Neither button logs a click, so using them leaves
    // the selection alone.
    const auto cells = chipCells(static_cast<float>(chip.getWidth()), static_cast<float>(chip.getHeight()), false);
    click(chip, cells.play.getCentre().toInt());
    click(chip, cells.mute.getCentre().toInt());
    doubleClick(chip, {20, y});
    EXPECT_THAT(calls, ElementsAre("preview " + id, "mute " + id + " on", "click " + id, "click " + id, "open " + id))
        << "a double click is two clicks and then the open";
    // The wired callback just logs, so this state was switched by the chip itself and not by the
    // model.
    EXPECT_TRUE(chip.isMuted());
}

TEST_F(Bands, ARightClickActsOnTheSelectionOnlyWhenTheChipIsInIt)
{
    fill({3});
    BandColumn column;
    column.setBounds(0, 0, 200, 300);
    wire(column);
    model.selection = {uidOf("b0s0"), uidOf("b0s1")};
    refresh(column);

    // The chip is already selected, so no click is sent and the menu can act on both samples.
    click(control(column, "b0s1"), {20, 10}, rightButton);
    EXPECT_THAT(calls, ElementsAre("menu " + std::to_string(uidOf("b0s1"))));
    EXPECT_EQ(model.selection.size(), 2u);

    calls.clear();
    // This chip is outside the selection. The click comes before the menu so that the selection is
    // already the new one when the menu opens.
    click(control(column, "b0s2"), {20, 10}, rightButton);
    EXPECT_THAT(calls, ElementsAre("click " + std::to_string(uidOf("b0s2")), "menu " + std::to_string(uidOf("b0s2"))));
    EXPECT_THAT(model.selection, ElementsAre(uidOf("b0s2")));
}

TEST_F(Bands, TheColumnHeaderDeletesRenamesAndItsBodyClearsTheSelection)
{
    fill({1, 1});
    BandColumn column;
    column.setBounds(0, 0, 200, 300);
    wire(column);
    column.setBandName("Soft");
    refresh(column, 1);

    // The first click hits the header left of the delete cross and logs nothing. The cross covers
    // the last 16 of 200 pixels, from x = 184, so 190 deletes. At y = 200 the pointer is below the
    // single chip, on the column's body.
    click(column, {50, 5});
    click(column, {190, 5});
    click(column, {50, 200});
    click(column, {50, 200}, rightButton);
    EXPECT_THAT(calls, ElementsAre("delete 1", "empty", "band menu 1"));

    calls.clear();
    juce::Component window;
    window.setBounds(0, 0, 400, 400);
    window.addAndMakeVisible(column);
    // The rename field depends on keyboard focus, which JUCE gives to components that are showing
    // on the desktop.
    window.addToDesktop(0);
    window.setVisible(true);
    doubleClick(column, {50, 5});
    auto& field = control<juce::TextEditor>(column, "Band name");
    EXPECT_EQ(field.getText(), "Soft");
    typeInto(field, "Loud");
    // Taking the focus away would commit an open field once more; the log must still hold a single
    // rename.
    window.grabKeyboardFocus();
    EXPECT_THAT(calls, ElementsAre("rename 1 Loud")) << "Return and the loss of focus rename once";
    window.removeFromDesktop();
}

TEST_F(Bands, ChipsShowSoloSuggestionAndSelectAll)
{
    fill({3});
    // Soloing one sample silences the others without muting them.
    model.setSampleSoloed(uidOf("b0s0"), true);
    model.sortSuggestions[uidOf("b0s1")] = {.bandPosition = 2, .apply = true};
    model.sortSuggestions[uidOf("b0s2")] = {.bandPosition = 2, .apply = false};
    // Suggestions are shown while both generations are equal. Raising contentGeneration further
    // down makes the same suggestion stale, though it is still in the map.
    model.indexedGeneration = model.contentGeneration;
    BandColumn column;
    column.setBounds(0, 0, 200, 300);
    refresh(column);

    EXPECT_FALSE(control<QubChip>(column, "b0s0").isSilenced());
    EXPECT_TRUE(control<QubChip>(column, "b0s1").isSilenced());
    EXPECT_TRUE(control<QubChip>(column, "b0s1").isSuggested());
    EXPECT_FALSE(control<QubChip>(column, "b0s2").isSuggested());
    EXPECT_TRUE(control<QubChip>(column, "b0s1").getTooltip().contains("AUTO-SORT will move it"));

    model.contentGeneration += 1;
    // allSelected marks chips as selected even though their uids are not in model.selection, which
    // fill() left empty.
    model.allSelected = true;
    refresh(column);
    EXPECT_FALSE(control<QubChip>(column, "b0s1").isSuggested()) << "a stale suggestion is not shown";
    for (auto* chip : column.shownChips())
        EXPECT_TRUE(chip->isSelected());
}

TEST_F(Bands, ASelectedChipWearsTheSelectionOutlineInsteadOfTheSuggestionRing)
{
    fill({1});
    model.sortSuggestions[uidOf("b0s0")] = {.bandPosition = 2, .apply = true};
    model.indexedGeneration = model.contentGeneration;
    BandColumn column;
    column.setBounds(0, 0, 200, 300);
    refresh(column);
    auto& chip = control<QubChip>(column, "b0s0");

    // Paints the chip anew on each call and reads a pixel on its left edge, halfway down, where
    // ring and outline are drawn.
    const auto ringPixel = [&] { return saveSnapshot(chip, "chip").getPixelAt(1, chip.getHeight() / 2); };
    const auto suggested = ringPixel();
    EXPECT_GT(suggested.getRed(), 200);
    EXPECT_LT(suggested.getGreen(), 160);
    model.selection = {chip.sampleUid()};
    refresh(column);
    const auto selected = ringPixel();
    EXPECT_GT(selected.getGreen(), 180) << "white, not the red ring";
    EXPECT_GT(selected.getBlue(), 180);
}

TEST_F(Bands, AChipFlashesWhenItsSamplePlayed)
{
    fill({2});
    FlashTracker tracker;
    tracker.resize(model.samples.size());
    const auto& played = *model.findSample(uidOf("b0s1"));
    tracker.trigger(played.sourceIndex + 1, 1000);
    BandColumn column;
    column.setBounds(0, 0, 200, 300);
    column.setFlashTracker(&tracker);
    // A fixed clock makes the age 1200 - 1000 = 200 ms, inside the stretch where a flash is at
    // full strength. It is set before the refresh because update() reads the level.
    column.clockMs = [] { return 1200u; };
    refresh(column);
    EXPECT_EQ(control<QubChip>(column, "b0s1").flashAmount(), 1.0f);
    EXPECT_EQ(control<QubChip>(column, "b0s0").flashAmount(), 0.0f);
}

/// Four bands of forty samples as the editor shows them, for people to look at.
TEST_F(Bands, FortyChipsOverFourBands)
{
    fill({14, 10, 9, 7});
    model.setSampleMuted(uidOf("b1s2"), true);
    model.setSampleSoloed(uidOf("b2s0"), true);
    model.sortSuggestions[uidOf("b1s4")] = {.bandPosition = 0, .apply = true};
    model.sortSuggestions[uidOf("b3s1")] = {.bandPosition = 0, .apply = true};
    model.indexedGeneration = model.contentGeneration;
    model.selection = {uidOf("b0s3"), uidOf("b0s4"), uidOf("b3s0")};

    juce::Component area;
    area.setBounds(0, 0, 4 * 220, 320);
    // The area holds plain pointers to its children and does not own them. Owning the columns
    // through unique_ptr keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<BandColumn>> columns;
    int budget = chipsPerRefresh;
    for (int band = 0; band < 4; ++band) {
        auto& column = *columns.emplace_back(std::make_unique<BandColumn>());
        column.setBounds(band * 220, 0, 220, 320);
        column.dropHighlight = band == 2;
        area.addAndMakeVisible(column);
        column.update(model, band, 0, 320, 320, budget);
    }
    // 320 pixels hold (320 - 14) / 26 = 11 rows, so the band with 14 samples is split. All forty
    // chips are drawn from one shared budget.
    EXPECT_EQ(columns[0]->grid().subColumns, 2);
    EXPECT_EQ(chipsPerRefresh - budget, 40);
    saveSnapshot(area, "qubedit-forty-chips");
}

} // namespace
} // namespace bt6::ui::qubedit
