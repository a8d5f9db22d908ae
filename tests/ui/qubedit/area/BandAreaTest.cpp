/*
 * Checks the band area from its layout arithmetic up to mouse gestures. The layout functions are
 * called with plain numbers, while the fixture tests drive a real BandArea over a model of four
 * bands with three samples each. A gesture edits the model through the area, whose afterEdit hook
 * re-indexes the model and then lays out and refills the columns. After an undo on the history
 * sink the tests call afterEdit themselves before they look at the columns again.
 */
#include "ui/qubedit/area/BandArea.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/area/BandLayout.h"
#include "ui/qubedit/history/JuceQubHistorySink.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using namespace test;
using testing::ElementsAre;

TEST(BandLayout, MapsVelocitiesAcrossTheZoomedContent)
{
    // With zoom 2 and a 500-pixel area the content is 1000 pixels wide.
    const std::vector<std::int32_t> boundaries{34, 68, 100};
    using Span = std::pair<int, int>;
    // An edge lies at velocity / 127 * width, rounded: 34 / 127 * 1000 = 267.7 gives 268. Each
    // span starts where the one before it ends, so the columns leave no gap.
    EXPECT_THAT(columnSpans(boundaries, 1000),
                ElementsAre(Span{0, 268}, Span{268, 535}, Span{535, 787}, Span{787, 1000}));
    EXPECT_THAT(columnSpans(std::vector<std::int32_t>{}, 1000), ElementsAre(Span{0, 1000}));
    EXPECT_EQ(velocityAt(2000.0f, 1000), 127) << "past the right edge";
    EXPECT_EQ(velocityAt(-5.0f, 1000), 0);
    EXPECT_EQ(velocityAt(500.0f, 0), 127) << "an empty content counts as one pixel";
}

TEST(BandLayout, ADraggedBoundaryKeepsSixStepsFromItsNeighbours)
{
    const std::vector<std::int32_t> boundaries{34, 68, 100};
    struct Case {
        std::size_t index;
        std::int32_t velocity, kept;
    };
    // The limits are the neighbours plus or minus six, with 0 and 127 as the neighbours of the
    // outer boundaries. Index 1 may therefore lie between 34 + 6 = 40 and 100 - 6 = 94.
    for (const auto& [index, velocity, kept] :
         {Case{0, 0, 6}, Case{0, 65, 62}, Case{1, 30, 40}, Case{1, 99, 94}, Case{2, 127, 121}, Case{2, 70, 74}})
        EXPECT_EQ(clampBoundary(boundaries, index, velocity), kept) << index << " " << velocity;
}

TEST(BandLayout, ZoomsInQuartersAndKeepsTheAnchor)
{
    struct Case {
        double asked, kept;
    };
    // Zoom is held between 1 and 4 and rounded to the nearest quarter: 2.13 * 4 = 8.52 rounds to
    // 9, which is 2.25. Quarters are exact in binary, so comparing with EXPECT_EQ is sound.
    for (const auto& [asked, kept] : {Case{0.3, 1.0}, Case{5.0, 4.0}, Case{1.6, 1.5}, Case{2.13, 2.25}})
        EXPECT_EQ(quantiseZoom(asked), kept) << asked;
    // The content point under the anchor is scaled and the anchor taken off again: (0 + 250) * 2 -
    // 250 = 250. Zooming back out gives (250 + 250) / 2 - 250 = 0.
    EXPECT_EQ(scrollForZoom(1.0, 2.0, 0, 250.0), 250) << "the middle of a 500-pixel view stays under the anchor";
    EXPECT_EQ(scrollForZoom(2.0, 1.0, 250, 250.0), 0);
    EXPECT_EQ(roomTabLabel("Room 2"), "ROOM CHANNEL 2");
    // The first four letters are replaced whatever their case and whatever follows them, so the
    // "y" survives as part of the rest.
    EXPECT_EQ(roomTabLabel("roomy"), "ROOM CHANNELY");
    EXPECT_EQ(roomTabLabel("Direct"), "DIRECT");
    EXPECT_EQ(roomChannelLabel("RoomA"), "Room channelA");
    EXPECT_EQ(roomChannelLabel("Overheads"), "Overheads");
}

// A band area with its model, undo history and axis. bands is built from model and axis, so both
// must stay declared before it.
struct Area : testing::Test {
    logic::QubEditModel model;
    JuceQubHistorySink sink;
    SessionHitsAxis axis;
    BandArea bands{model, axis};
    juce::Component window;
    int edits = 0, refreshes = 0;

    void SetUp() override
    {
        model.resetToNew();
        model.historySink = &sink;
        for (int band = 0; band < 4; ++band)
            for (int n = 0; n < 3; ++n)
                ASSERT_TRUE(model.addNewSample({.name = "b" + std::to_string(band) + "s" + std::to_string(n),
                                                .bandPosition = band,
                                                .frames = 10}));
        model.selection.clear();
        // Steps recorded while the set was filled must not remain, or canUndo() and undo() in the
        // tests would speak for them rather than for the gesture.
        sink.undoManager().clearUndoHistory();
        // edits counts what arrives through the hook; a test calling afterEdit() directly does not
        // raise it.
        bands.hooks.afterEdit = [this] { ++edits, afterEdit(); };
        bands.hooks.refresh = [this] { ++refreshes, refresh(); };
        window.setBounds(0, 0, 700, 400);
        window.addAndMakeVisible(bands.area);
        bands.rebuildStructure();
        // A width of 508 is 4 * 127, so one velocity step is four pixels and boundary 34 falls
        // exactly on pixel 136.
        bands.layoutArea({0, 0, 508, 300});
        bands.fillColumns();
    }

    void refresh()
    {
        // Rebuilt columns need bounds and chips before they can be used, so layout and filling
        // follow in that order. If the structure still fits, the existing columns are kept and
        // just moved and refilled.
        if (!bands.structureStillValid())
            return bands.rebuildStructure(), bands.layoutArea(bands.area.getBounds()), bands.fillColumns();
        bands.layoutColumns();
        bands.fillColumns();
    }

    void afterEdit()
    {
        model.refreshIndex();
        refresh();
    }

    QubChip& chip(const std::string& name) { return control<QubChip>(bands.area, name); }
    BandColumn& column(std::size_t band) { return *bands.bandColumns().at(band); }
};

TEST_F(Area, BuildsAColumnPerBandAndAHandlePerBoundary)
{
    ASSERT_EQ(bands.bandColumns().size(), 4u);
    ASSERT_EQ(bands.boundaryEditors().size(), 3u);
    EXPECT_EQ(column(0).getBounds(), juce::Rectangle<int>(0, 0, 136, 300));
    EXPECT_EQ(bands.boundaryEditors()[1]->getTitle(), "Dynamics boundary 68");
    EXPECT_EQ(axis.scale, 508);
    EXPECT_EQ(column(1).getTitle(), "Soft");
    saveSnapshot(bands.area, "qubedit-band-area");

    // The request is cut to the limit of 4, giving 508 * 4 = 2032 pixels of content. Asking again
    // for the zoom already in force reports no change.
    ASSERT_TRUE(bands.setZoom(4.3, -1));
    EXPECT_EQ(bands.zoom(), 4.0);
    EXPECT_EQ(bands.content.getWidth(), 2032);
    EXPECT_FALSE(bands.setZoom(4.0, -1));
    saveSnapshot(bands.area, "qubedit-band-area-zoom-4");
}

TEST_F(Area, ADraggedChipMovesToTheBandUnderThePointerAsOneUndoStep)
{
    auto& moved = chip("b0s1");
    // The uid is read before the drop because the columns are refilled after it, and a reused chip
    // may then stand for another sample.
    const auto uid = moved.sampleUid();
    const auto target = column(2).getScreenBounds().getCentre();
    Press press(moved, {20, 10});
    // The press works in the chip's own coordinates, so the target's screen position is converted
    // first.
    press.moveTo(moved.getLocalPoint(nullptr, target));
    EXPECT_TRUE(bands.dragGhost().isVisible());
    EXPECT_EQ(model.boundaryDrag.hoverBand, 2);
    EXPECT_TRUE(column(2).dropHighlight);
    press.release();

    EXPECT_FALSE(bands.dragGhost().isVisible());
    EXPECT_EQ(model.bandIndexOf(model.findSample(uid)->bandId), 2);
    EXPECT_EQ(column(2).sampleCount(), 4);
    ASSERT_TRUE(sink.undoManager().undo());
    afterEdit();
    EXPECT_EQ(model.bandIndexOf(model.findSample(uid)->bandId), 0);
    EXPECT_EQ(column(0).sampleCount(), 3);
}

TEST_F(Area, DroppingOnItsOwnBandChangesNothing)
{
    auto& moved = chip("b1s0");
    Press press(moved, {20, 10});
    // Forty pixels sideways is well past the distance that starts a drag, so this is a real drop
    // and not a click.
    press.moveTo({60, 10});
    press.release();
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(sink.undoManager().canUndo());
}

TEST_F(Area, ABoundaryDragIsHeldApartAndCommittedOnRelease)
{
    auto& handle = *bands.boundaryEditors()[0];
    Press press(handle, {7, 100});
    // At four pixels a step, 200 pixels ask for about 50 steps, or 84, which is beyond the limit
    // of 68 - 6 = 62.
    press.moveTo({7 + 200, 100});
    EXPECT_EQ(model.boundaryDrag.working[0], 62) << "six below the next boundary";
    EXPECT_EQ(model.boundaries[0], 34) << "nothing is edited while dragging";
    EXPECT_EQ(column(0).getWidth(), std::lround(62 / 127.0 * 508));
    press.release();
    EXPECT_EQ(model.boundaries[0], 62);
    EXPECT_TRUE(sink.undoManager().canUndo());
}

TEST_F(Area, AnUndoThatRemovesABandRebuildsTheColumns)
{
    ASSERT_TRUE(model.addBand());
    afterEdit();
    EXPECT_EQ(bands.bandColumns().size(), 5u);
    const auto before = bands.structureRebuilds();
    ASSERT_TRUE(sink.undoManager().undo());
    // The model is back to four bands while five columns still exist, which is what sends the next
    // refresh down the rebuild path.
    EXPECT_FALSE(bands.structureStillValid());
    afterEdit();
    EXPECT_EQ(bands.bandColumns().size(), 4u);
    EXPECT_GT(bands.structureRebuilds(), before);
}

TEST_F(Area, PlayedSamplesFlashTheirChipsUntilTheFlashEnds)
{
    bands.sampleFlash().resize(model.samples.size());
    const auto& played = *model.findSample(chip("b3s2").sampleUid());
    // trigger() counts samples from 1, hence the + 1 on the zero-based sourceIndex.
    ASSERT_TRUE(bands.sampleFlash().trigger(played.sourceIndex + 1, 5000));
    bool flashing = false;
    bands.flashChips(5100, flashing);
    EXPECT_TRUE(flashing);
    EXPECT_EQ(chip("b3s2").flashAmount(), 1.0f);
    // At an age of 700 ms the flash is over; this call also drops it from the tracker, as
    // hasActive() confirms below.
    bands.flashChips(5700, flashing);
    EXPECT_FALSE(flashing);
    EXPECT_EQ(chip("b3s2").flashAmount(), 0.0f);
    EXPECT_FALSE(bands.sampleFlash().hasActive());
}

} // namespace
} // namespace bt6::ui::qubedit
