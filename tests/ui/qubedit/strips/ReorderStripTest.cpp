/*
 * Drives a ReorderStrip with simulated presses, drags and clicks and compares the callbacks it
 * makes, recorded as short texts in their order. Two numberings meet here: segments count "ALL" as
 * 0 and end with the plus, while reorder calls count just the entries between them. One test
 * compares pixels of the strip before and during a drag. The last test needs no component and
 * checks the drop slot arithmetic on fixed rectangles.
 */
#include "ui/qubedit/strips/ReorderStrip.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "ui/widgets/theme/Theme.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using namespace test;
using testing::ElementsAre;

struct Strip : testing::Test {
    ReorderStrip strip;
    std::vector<std::string> calls;

    // For {"DIRECT", "ROOM"} the segments are 0 "ALL", 1 "DIRECT", 2 "ROOM" and 3 the plus. The
    // width is read after the texts and the fit are set, because it depends on them.
    void show(juce::StringArray entries)
    {
        entries.insert(0, "ALL");
        entries.add(juce::CharPointer_UTF8("\xEF\xBC\x8B"));
        strip.setSegments(entries, 0);
        strip.setFitToText(true);
        strip.setBounds(0, 0, strip.contentWidth(), 28);
        strip.onReorder = [this](int from, int to) {
            calls.push_back("reorder " + std::to_string(from) + " " + std::to_string(to));
        };
        strip.onSelect = [this](int segment) { calls.push_back("select " + std::to_string(segment)); };
        strip.onMenu = [this](int segment, juce::Point<int>) { calls.push_back("menu " + std::to_string(segment)); };
        strip.onDoubleClick = [this](int segment) { calls.push_back("rename " + std::to_string(segment)); };
    }

    juce::Point<int> centreOf(int segment) const { return strip.segmentBounds(segment).getCentre(); }

    void dragTo(int segment, juce::Point<int> to)
    {
        // The press starts at the middle of the segment, so the distance to the target is the
        // whole length of the drag.
        Press press(strip, centreOf(segment));
        press.moveTo(to);
        press.release();
    }
};

TEST_F(Strip, DraggingAnEntryPastTheMiddleOfTheNextMovesIt)
{
    show({"DIRECT", "ROOM"});
    const auto room = strip.segmentBounds(2);
    // Segment 1 is entry 0. Dropped past the middle of "ROOM" it lands in slot 2, and taking it
    // out of its old place makes that index 1. The callback just records, so the segments keep
    // their order for the next drag.
    dragTo(1, {room.getCentreX() + 2, 14});
    EXPECT_THAT(calls, ElementsAre("reorder 0 1"));

    calls.clear();
    dragTo(1, {room.getCentreX() - 4, 14});
    EXPECT_TRUE(calls.empty()) << "a drop next to itself moves nothing";

    calls.clear();
    dragTo(2, {strip.segmentBounds(1).getX() + 2, 14});
    EXPECT_THAT(calls, ElementsAre("reorder 1 0"));
}

TEST_F(Strip, AShortDragIsAClickAndALoneEntryNeverDrags)
{
    show({"DIRECT", "ROOM"});
    // Three pixels are too few to start a drag, so the release counts as a click.
    dragTo(1, centreOf(1) + juce::Point<int>(3, 0));
    EXPECT_THAT(calls, ElementsAre("select 1"));

    calls.clear();
    show({"DIRECT"});
    Press press(strip, centreOf(1));
    // The pointer goes all the way to the plus, far enough for a drag, but a single entry has no
    // other place to go.
    press.moveTo(centreOf(2));
    EXPECT_FALSE(strip.isDragging());
    press.release();
    EXPECT_THAT(calls, ElementsAre("select 1"));
}

TEST_F(Strip, AllAndPlusSelectOnPressAndEntriesOnRelease)
{
    show({"DIRECT", "ROOM"});
    // The false keeps this change silent: no "select 1" shows up in the calls checked below.
    strip.setSelectedIndex(1, false);
    Press onAll(strip, centreOf(0));
    EXPECT_THAT(calls, ElementsAre("select 0"));
    onAll.release();

    calls.clear();
    // A press on an entry may still become a drag, so the selection waits for the release.
    Press onEntry(strip, centreOf(2));
    EXPECT_TRUE(calls.empty());
    onEntry.release();
    EXPECT_THAT(calls, ElementsAre("select 2"));

    calls.clear();
    // The right button opens the menu without selecting. The double click selects the entry first
    // and then asks for the rename.
    click(strip, centreOf(3), rightButton);
    doubleClick(strip, centreOf(1));
    EXPECT_THAT(calls, ElementsAre("menu 3", "select 1", "rename 1"));
}

TEST_F(Strip, ShowsTheDraggedEntryAndWhereItWouldLand)
{
    show({"DIRECT", "ROOM", "FAR"});
    const auto still = strip.createComponentSnapshot(strip.getLocalBounds());
    Press press(strip, centreOf(1));
    press.moveTo({strip.segmentBounds(3).getCentreX() + 2, 14});
    // The picture has to be taken before the release, while the label and the bar are still drawn.
    const auto dragging = saveSnapshot(strip, "qubedit-reorder-strip-drag");
    press.release();
    EXPECT_THAT(calls, ElementsAre("reorder 0 2"));

    // The entry is tinted where it stands, and a bar in the accent marks the slot after "FAR", above and below the
    // dragged label that follows the pointer.
    const auto accent = themeColour(ThemeColour::accent);
    const auto barX = strip.segmentBounds(3).getRight() - 1;
    for (const int y : {0, strip.getHeight() - 1}) {
        EXPECT_EQ(dragging.getPixelAt(barX, y), accent) << y;
        EXPECT_NE(still.getPixelAt(barX, y), accent) << y;
    }
    // Six pixels in from the corner, the tint is compared at the same point of the dragged entry
    // and of one that is not dragged.
    const auto tinted = strip.segmentBounds(1).reduced(6).getTopLeft();
    EXPECT_NE(dragging.getPixelAt(tinted.x, tinted.y), still.getPixelAt(tinted.x, tinted.y));
    const auto other = strip.segmentBounds(2).reduced(6).getTopLeft();
    EXPECT_EQ(dragging.getPixelAt(other.x, other.y), still.getPixelAt(other.x, other.y));
}

TEST(DropSlot, CountsThePlacesBetweenEntries)
{
    // ALL, three entries of 50 pixels from x = 40, then the plus.
    const std::vector<juce::Rectangle<int>> segments{
        {0, 0, 40, 20}, {40, 0, 50, 20}, {90, 0, 50, 20}, {140, 0, 50, 20}, {190, 0, 30, 20}};
    struct Case {
        float x;
        int slot;
    };
    // The middles of the entries lie at 65, 115 and 165, and the slot is the number of middles
    // reached. So 64 gives 0, 65 gives 1 and 114 still gives 1. "ALL" and the plus do not count,
    // which keeps 300 at slot 3.
    for (const auto& [x, slot] :
         {Case{0, 0}, Case{64, 0}, Case{65, 1}, Case{114, 1}, Case{115, 2}, Case{165, 3}, Case{300, 3}})
        EXPECT_EQ(dropSlotAt(segments, x), slot) << x;
}

} // namespace
} // namespace bt6::ui::qubedit
