/*
 * Paints the share sheet in one stage after another, then the card that asks before editing, and
 * saves a snapshot of each. A few pixels and buttons are checked on the way. One model is carried
 * through all the stages, so the order of the steps counts, and the sheet is refreshed after each
 * change before it is painted. The whole sequence runs once for each palette.
 */
#include "ui/community/share/EditorAskCard.h"
#include "ui/community/share/ShareSheet.h"

#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using logic::SheetStage;

/// A set ready to share, with a picture, tags, suggestions and a privacy note.
logic::ShareSheetModel readyModel()
{
    logic::ShareSheetModel model;
    model.reset("/sets/Kicks/Dry Kit.qub", "Kicks");
    cs::SharePreparation prepared;
    prepared.name = "Dry Kit";
    prepared.drum = "snare";
    prepared.articulations = {{1, "Center"}, {2, "Rim"}};
    prepared.stats.playableSamples = 8;
    prepared.size = 3000000;
    prepared.tags = {"dry", "wood"};
    prepared.suggestedTags = {"crack", "wires"};
    prepared.privacyNotes = {{"sample name", cs::PrivacyNoteKind::folderName}};
    std::array<std::uint8_t, 64> picture{};
    // Falls from 255 to 3 in steps of 4 over the 64 values, so it stays within a byte and gives
    // the picture a visible slope.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>(255 - 4 * i);
    prepared.previewPicture = {picture};
    model.load(prepared);
    model.handle.setKnown("Drummer");
    model.rightsConfirmed = true;
    return model;
}

struct SharePalettes : testing::TestWithParam<bool> {
    // The theme is one shared instance, so the palette is set before the test body builds any
    // control, and the destructor puts it back for the tests that follow.
    SharePalettes() { Theme::instance().setColourSafe(GetParam()); }
    ~SharePalettes() override { Theme::instance().setColourSafe(false); }
    // Keeps the two palettes' snapshots under different names; otherwise the second run would
    // overwrite the first.
    juce::String suffix() const { return GetParam() ? "-colour-safe" : ""; }
};

TEST_P(SharePalettes, EveryStageOfTheSheetAndTheAskCardPaint)
{
    auto model = readyModel();
    ShareSheetHooks hooks;
    hooks.shareWithoutStoreSamples = [] {};
    hooks.openInEditor = [] {};
    hooks.contactSupport = [] {};
    hooks.viewQub = [](const std::string&) {};
    // A fixed time makes the painted result repeatable: sending starts at 1000, so the sheet sees
    // 11 seconds gone by.
    hooks.nowMs = [] { return std::uint64_t{12000}; };
    test::Stage stage(1280, 860);
    ShareSheet sheet(model, hooks);
    stage.show(sheet);

    const auto ready = test::saveSnapshot(stage, "share-sheet-ready" + suffix());
    // Four pixels in from the button's left edge at half height, to read its fill and not its
    // label.
    const auto share = sheet.shareButton().getBounds();
    EXPECT_EQ(ready.getPixelAt(share.getX() + 4, share.getCentreY()), themeColour(ThemeColour::accent))
        << "SHARE is lit once it may be pressed";

    model.startSending(1000);
    model.applyProgress({cs::ShareStep::uploading, 4000000, 10000000}, 2000);
    sheet.refresh();
    const auto sending = test::saveSnapshot(stage, "share-sheet-sending" + suffix());
    const auto panel = sheet.panelBounds();
    // The bar starts 162 pixels below the right column's top: heading, name and gap.
    const int barY = panel.getY() + 110 + 18 + 34 + 18 + 5;
    // 4000000 of 10000000 bytes is 40 %, so this point must lie in the filled part and the next,
    // 60 pixels from the right edge, in the empty part.
    EXPECT_EQ(sending.getPixelAt(panel.getX() + 460, barY), themeColour(ThemeColour::accent)) << "40 % is filled";
    EXPECT_EQ(sending.getPixelAt(panel.getRight() - 60, barY), themeColour(ThemeColour::divider));

    cs::ShareOutcome live;
    live.kind = cs::ShareStep::live;
    live.qubId = "kit1";
    model.applyOutcome(live);
    sheet.refresh();
    test::saveSnapshot(stage, "share-sheet-live" + suffix());
    EXPECT_EQ(sheet.progressCard().action().getButtonText(), "VIEW IT");

    model.refuse(12);
    sheet.refresh();
    test::saveSnapshot(stage, "share-sheet-refused" + suffix());

    cs::ShareOutcome duplicate;
    duplicate.kind = cs::ShareStep::refused;
    duplicate.serverRefusal = cs::Refusal{};
    duplicate.serverRefusal->code = "duplicate";
    duplicate.serverRefusal->original_id = "orig1";
    duplicate.serverRefusal->original_handle = "Ana";
    model.applyOutcome(duplicate);
    model.duplicateName = "Big Kit";
    sheet.refresh();
    test::saveSnapshot(stage, "share-sheet-duplicate" + suffix());

    // Copied from the duplicate refusal, so the id and handle set there remain; the changed code
    // is what makes the sheet show the other card.
    cs::ShareOutcome store = duplicate;
    store.serverRefusal->code = "store_samples";
    store.serverRefusal->count = 2;
    model.applyOutcome(store);
    model.storeMatch = cs::StoreSampleMatch{};
    model.storeMatch->articulations = {
        {1, "Center", {{1, 0, true}, {1, 1, false}, {2, 0, false}, {2, 1, true}}, 2, 1, 2}};
    model.storeMatch->mainSamples = 8;
    // Agrees with the refusal's count and the two uids. Six of the eight main samples are
    // unmatched, which leaves something to share without them.
    model.storeMatch->matchedSamples = 2;
    model.storeMatch->sampleUids = {1, 2};
    sheet.refresh();
    test::saveSnapshot(stage, "share-sheet-store-samples" + suffix());
    EXPECT_TRUE(sheet.blockedCard().shareWithout().isEnabled());

    test::Stage asked(900, 500);
    FixAskCard ask;
    ask.setBody("To edit it, Dry Kit is loaded on the SNARE lane.");
    asked.show(ask);
    const auto card = test::saveSnapshot(asked, "share-editor-ask" + suffix());
    // (5, 5) is a corner of the 900 by 500 stage and (450, 250) its centre, where the panel lies.
    EXPECT_NE(card.getPixelAt(5, 5), card.getPixelAt(450, 250)) << "the panel stands out of the scrim";
}

// Bool() gives false and true, so the test runs with the normal and the colour-safe palette.
INSTANTIATE_TEST_SUITE_P(ShareLook, SharePalettes, testing::Bool());

} // namespace
} // namespace bt6::ui::community
