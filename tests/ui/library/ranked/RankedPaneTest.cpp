/*
 * Runs the ranked list over a real model and checks what presses, keys, menus and scrolling do to
 * the selection and to loading. A gesture goes through the pane into the model and arms the load
 * fence, and after the fence completes the fake sets record the load. Because that completion is
 * posted, tests pump the message loop before they look at what was loaded. Off screen the fence
 * does not wait for a paint, so tests about painting first give the list a window. Each press also
 * leaves a trace line, whose code tells which part of the pane handled it.
 */
#include "ui/library/ranked/RankedPane.h"
#include "core/Utf8.h"
#include "platform/Trash.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/library/ranked/RankedLayout.h"
#include "ui/library/ranked/RankedRowTag.h"
#include "ui/widgets/displays/B6HoverName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bt6::ui::library {
namespace {

// The lane index the entries are stored under. The tests never switch lanes, so the model has to
// start on this one.
constexpr int snare = 1;

// The path follows from the name, so two entries built with the same name count as the same one
// after a list is rebuilt. No file is written; a test that needs one on disk creates it.
QubEntry set(const std::string& name, int percent)
{
    QubEntry entry;
    entry.name = name;
    entry.similarityPercent = percent;
    entry.path = test::scratchPath("sets/" + name + ".qub");
    return entry;
}

// An entry known only by its store id, without a path, so there is nothing on disk that could be
// loaded.
QubEntry offer(const std::string& name)
{
    QubEntry entry;
    entry.name = name;
    entry.storeOnly = true;
    entry.storeId = "store." + name;
    return entry;
}

// Percentages fall by one from 99, so the names are given in ranked order.
std::vector<QubEntry> sets(std::initializer_list<const char*> names)
{
    std::vector<QubEntry> list;
    int percent = 99;
    for (const char* name : names)
        list.push_back(set(name, percent--));
    return list;
}

// The percentage is 99 - i, so 100 entries are the most that stay at 0 or above.
std::vector<QubEntry> takes(int count)
{
    std::vector<QubEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(set("Take " + std::to_string(i), 99 - i));
    return entries;
}

/// A ranked list on the library page's stage, over a model whose snare lane holds the entries.
struct RankedList {
    // The hooks and callbacks are in place before the pane is shown and synced, so nothing it does
    // goes unrecorded. Replacing startDrag notes the drag instead of starting a real one that
    // would wait for a drop.
    explicit RankedList(std::vector<QubEntry> entries, int height = 400)
    {
        model.hooks.sets = &sets;
        model.setLaneList(snare, std::move(entries));
        pane.onTrace = [this](const juce::String& line) { traces.push_back(line.toStdString()); };
        pane.onChanged = [this] { ++changes; };
        pane.dragGesture.startDrag = [this](logic::QubDrag drag, juce::Component&) { dragged.push_back(drag); };
        stage.show(pane, {0, 0, 336, height});
        pane.syncFromModel();
    }

    ~RankedList() { stage.removeFromDesktop(); }

    /// Gives the list a window, which stays hidden so that only the test paints it. Hidden first: a window that is
    /// shown even for a moment is painted when the server exposes it.
    void giveWindow()
    {
        stage.setVisible(false);
        stage.addToDesktop(0);
        ASSERT_NE(pane.getPeer(), nullptr);
    }

    /// The middle of the name column of the row at that position.
    juce::Point<int> rowPoint(int position) const { return {100, 28 + 34 * position - pane.scrollOffset() + 15}; }

    // An empty string means that nothing is selected.
    std::string selectedName()
    {
        const auto* entry = model.currentEntry();
        return entry != nullptr ? entry->name : "";
    }

    /// The outcome code of the last press.
    int lastOutcome() const
    {
        // Searches from the newest line back, because a release writes a line with another code
        // after the one for the press. Outcomes the tests meet are 0 for a plain row click, 4 for
        // the favourite column, 5 for the menu, 6 for the update tag, 7 for clearing the lasso, 8
        // for the scrollbar and 10 for a double click.
        for (auto line = traces.rbegin(); line != traces.rend(); ++line)
            if (line->find("0x0778") != std::string::npos) {
                std::istringstream fields(*line);
                std::string marker, code;
                int source = 0, outcome = -1;
                fields >> marker >> code >> source >> outcome;
                return outcome;
            }
        return -1;
    }

    // Looks in the full lane list, not only the visible rows. Do not keep the reference across a
    // setLaneList, which replaces the entries. A name that is not there throws and so fails the
    // test by that name.
    const QubEntry& entryNamed(const std::string& name) const
    {
        for (const auto& entry : model.laneList(snare))
            if (entry.name == name)
                return entry;
        throw std::runtime_error("no entry " + name);
    }

    // Records the names in the order they were loaded, treats no two paths as the same file and
    // ignores favourite changes.
    struct Loads final : LibrarySets {
        std::vector<std::string> loaded;
        void loadEntry(int, const QubEntry& entry) override { loaded.push_back(entry.name); }
        bool isSameFile(const std::string&, const std::string&) override { return false; }
        void favouriteToggled(int, int) override {}
    } sets;
    test::Stage stage{336, 400};
    LibraryViewModel model;
    // Declared after the sets, the stage and the model, so that it is destroyed while they still
    // exist.
    RankedPane pane{model};
    std::vector<std::string>& loaded = sets.loaded;
    std::vector<std::string> traces;
    std::vector<logic::QubDrag> dragged;
    int changes = 0;
};

TEST(RankedPane, ArrowKeysStepOverOffersAndStopAtTheEnds)
{
    RankedList list({set("A", 90), offer("Shop"), set("B", 80), offer("Shop 2")});
    // A new list starts with its first entry selected, so the selection is cleared to let the
    // first Down land on A.
    list.model.select("", std::nullopt, false);
    ASSERT_EQ(list.model.currentEntry(), nullptr);

    EXPECT_TRUE(test::pressKey(list.pane, juce::KeyPress::downKey));
    EXPECT_EQ(list.selectedName(), "A");
    test::pressKey(list.pane, juce::KeyPress::downKey);
    EXPECT_EQ(list.selectedName(), "B") << "the offer between is skipped";
    // The key counts as handled even though the selection cannot move, and B is not loaded a
    // second time.
    EXPECT_TRUE(test::pressKey(list.pane, juce::KeyPress::downKey));
    EXPECT_EQ(list.selectedName(), "B") << "only an offer lies below";
    test::pumpPending();
    EXPECT_EQ(list.loaded, (std::vector<std::string>{"A", "B"})) << "off screen, each step loads at once";

    list.model.select("", std::nullopt, false);
    test::pressKey(list.pane, juce::KeyPress::upKey);
    EXPECT_EQ(list.selectedName(), "B") << "Up with nothing selected takes the last that can load";
    test::pressKey(list.pane, juce::KeyPress::upKey);
    test::pressKey(list.pane, juce::KeyPress::upKey);
    EXPECT_EQ(list.selectedName(), "A");

    RankedList empty({});
    // With no entries a step still reports the key as handled and leaves the selection empty.
    EXPECT_TRUE(empty.pane.stepSelection(1));
    EXPECT_TRUE(empty.pane.stepSelection(-1));
    EXPECT_EQ(empty.model.currentEntry(), nullptr);
}

TEST(RankedPane, AClickSelectsAtOnceAndLoadsOnlyAfterTheRelease)
{
    RankedList list(sets({"A", "B", "C"}));
    test::Press press(list.pane, list.rowPoint(2));
    EXPECT_EQ(list.selectedName(), "C");
    test::pumpPending();
    EXPECT_TRUE(list.loaded.empty()) << "the button is still down";
    press.release();
    // The release only posts the load, so it is not visible before this.
    test::pumpPending();
    EXPECT_EQ(list.loaded, std::vector<std::string>{"C"});
    EXPECT_EQ(list.lastOutcome(), 0);
    EXPECT_EQ(list.pane.loadFence().lastReason(), ClickLoadFence::Reason::NotOnScreen);
    // The release line carries the row, and its last field is the position of the selected row,
    // here 2 for C.
    EXPECT_EQ(list.traces.back().rfind("D 0x0779 0 2 ", 0), 0u) << list.traces.back();
    EXPECT_EQ(list.traces.back().substr(list.traces.back().rfind(' ')), " 2") << "C's row is selected";

    test::doubleClick(list.pane, list.rowPoint(1));
    test::pumpPending();
    EXPECT_EQ(list.loaded, (std::vector<std::string>{"C", "B"})) << "the second click of a double click loads nothing";
    EXPECT_EQ(list.lastOutcome(), 10);
}

TEST(RankedPane, OnScreenTheLoadWaitsForThePaintOfTheNewSelection)
{
    RankedList list(sets({"A", "B", "C"}));
    list.giveWindow();
    test::click(list.pane, list.rowPoint(1));
    test::pumpPending();
    EXPECT_TRUE(list.loaded.empty());
    EXPECT_TRUE(list.pane.loadFence().isTimerRunning());

    // Painting into an image takes the place of the window's own paint, so the test decides the
    // moment at which the fence hears of it.
    juce::Image image(juce::Image::ARGB, 336, 400, true);
    juce::Graphics g(image);
    list.pane.paintEntireComponent(g, false);
    test::pumpPending();
    EXPECT_EQ(list.loaded, std::vector<std::string>{"B"});
    EXPECT_EQ(list.pane.loadFence().lastReason(), ClickLoadFence::Reason::Painted);
}

TEST(RankedPane, DraggingARowOutKeepsTheSelectionAndTheLoadThatWaited)
{
    RankedList list(sets({"A", "B", "C", "D"}));
    list.giveWindow();
    // Arms the fence for B by key first, so that the press on D has a waiting load to disturb.
    test::pressKey(list.pane, juce::KeyPress::downKey);
    ASSERT_EQ(list.selectedName(), "B");
    ASSERT_TRUE(list.pane.loadFence().isArmed()) << "waiting for a paint";

    test::Press press(list.pane, list.rowPoint(3));
    EXPECT_EQ(list.selectedName(), "D");
    // Leaving through the top of the pane turns the press into a drag. The selection made by the
    // press is undone, and with it the load of D.
    press.moveTo({list.rowPoint(3).x, -40});
    ASSERT_EQ(list.dragged.size(), 1u);
    EXPECT_EQ(list.dragged[0].path, list.entryNamed("D").path);
    EXPECT_EQ(list.dragged[0].type, lib::DrumType::Snare);
    EXPECT_EQ(list.selectedName(), "B") << "the drag gives the selection back";
    press.release();

    // Lets B's wait run out by hand. B loads through the timeout because nothing was painted.
    list.pane.loadFence().timerCallback();
    test::pumpPending();
    EXPECT_EQ(list.loaded, std::vector<std::string>{"B"}) << "D is not loaded; B, which waited, is";
}

TEST(RankedPane, AReleaseSelectsThePressedEntryAgainAfterARebuild)
{
    RankedList list(sets({"A", "B", "C"}));
    test::Press press(list.pane, list.rowPoint(1));
    // Position 1 now holds A and the selection is gone, so only remembering the entry itself can
    // bring B back on release.
    list.model.setLaneList(snare, sets({"C", "A", "B"}));
    list.model.select("", std::nullopt, false);
    press.release();
    EXPECT_EQ(list.selectedName(), "B");
}

TEST(RankedPane, FavouriteColumnAndUpdateTagActWithoutSelecting)
{
    RankedList list(sets({"A", "B"}));
    // Copied, since it is used as the key of the update below and compared again at the end.
    const auto bPath = list.entryNamed("B").path;
    struct Updates final : CommunityRows {
        std::vector<std::string> paths;
        void previewCommunityEntry(int, const QubEntry&) override {}
        void openCommunityEntry(int, const QubEntry&) override {}
        void updateCommunityFile(const std::string& path) override { paths.push_back(path); }
    } community;
    const auto& updates = community.paths;
    list.model.hooks.community = &community;
    list.model.setCommunityUpdates({{bPath, CommunityUpdate{}}});

    // 20 from the right edge is x 316, inside the favourite column that runs from 304 to 324.
    test::click(list.pane, {list.pane.getWidth() - 20, list.rowPoint(1).y});
    EXPECT_TRUE(list.entryNamed("B").favourite);
    EXPECT_EQ(list.selectedName(), "A");
    EXPECT_EQ(list.lastOutcome(), 4);

    // Asks the same function as the row layout for the place of the tag, which shares the name
    // column: the name has to end before the tag begins.
    const auto tag = rowNameAndTag(list.model, list.entryNamed("B"), list.pane.geometry().rowAt(1, 0).name);
    ASSERT_FALSE(tag.tag.isEmpty());
    EXPECT_LT(tag.name.getRight(), tag.tag.getX());
    test::click(list.pane, tag.tag.getCentre());
    EXPECT_EQ(updates, std::vector<std::string>{bPath});
    EXPECT_EQ(list.selectedName(), "A");
    EXPECT_EQ(list.lastOutcome(), 6);
    test::pumpPending();
    EXPECT_TRUE(list.loaded.empty());
}

TEST(RankedPane, TheMenuActsOnItsEntryEvenAfterTheListWasResorted)
{
    RankedList list(sets({"A", "B", "C"}));
    test::click(list.pane, list.rowPoint(1), test::rightButton);
    EXPECT_EQ(list.lastOutcome(), 5);
    EXPECT_EQ(list.selectedName(), "B");

    // Reorders the list while the menu is open. The menu has to find its entry again by what it is
    // and not by where it was.
    list.model.setLaneList(snare, sets({"C", "A", "B"}));
    test::chooseMenuItem(list.stage, "Add to favorites");
    EXPECT_TRUE(list.entryNamed("B").favourite);
    EXPECT_FALSE(list.entryNamed("A").favourite) << "A now lies where B was";

    test::click(list.pane, list.rowPoint(2), test::rightButton);
    auto withoutB = sets({"C", "A", "X"});
    // X is made a favourite because acting on position 2 would then visibly take its heart away.
    withoutB[2].favourite = true;
    list.model.setLaneList(snare, std::move(withoutB));
    const int changesBefore = list.changes;
    test::chooseMenuItem(list.stage, "Remove from favorites");
    EXPECT_TRUE(list.entryNamed("X").favourite) << "X now lies where B was";
    EXPECT_EQ(list.changes, changesBefore) << "the entry has gone, so nothing happens";
}

TEST(RankedPane, DeleteMovesTheFileToTheTrashOnlyWhenConfirmed)
{
    RankedList list(sets({"A", "Gone"}));
    const auto aPath = list.entryNamed("A").path;
    std::ofstream(aPath) << "set";
    std::vector<juce::File> deleted;
    // Replaced on each call, so it holds the files of the latest deletion only.
    list.pane.onDeleted = [&](const std::vector<juce::File>& files) { deleted = files; };

    test::click(list.pane, list.rowPoint(0), test::rightButton);
    test::chooseMenuItem(list.stage, "Delete...");
    test::answerMessageBox("Cancel");
    EXPECT_TRUE(std::filesystem::exists(aPath));
    EXPECT_TRUE(deleted.empty());

    test::click(list.pane, list.rowPoint(0), test::rightButton);
    test::chooseMenuItem(list.stage, "Delete...");
    test::answerMessageBox("Delete");
    EXPECT_FALSE(std::filesystem::exists(aPath));
    EXPECT_TRUE(std::filesystem::exists(platform::userTrashFolder() + "/files/A.qub")) << "it went to the Trash";
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].getFullPathName().toStdString(), aPath);

    // The row of A is still listed, as nothing here rescans the folder, so the second entry is
    // still at position 1. Its file was never written, yet the deletion is reported just the same.
    test::click(list.pane, list.rowPoint(1), test::rightButton);
    test::chooseMenuItem(list.stage, "Delete...");
    test::answerMessageBox("Delete");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].getFileName(), "Gone.qub") << "a file that is already gone counts as deleted";
}

TEST(RankedPane, ScrollingOneListBringsItsPeerToTheSameEntry)
{
    auto entries = takes(60);
    RankedList page(entries);
    // The second list holds the same entries in reverse, so entry i lies at 59 - i there. Equal
    // offsets would therefore fail; only matching by entry passes.
    std::reverse(entries.begin(), entries.end());
    RankedList sample(entries);
    RankedPane::link(page.pane, sample.pane);

    test::pressKey(page.pane, juce::KeyPress::endKey);
    // The greatest offset is 1674, which puts entry 49 at the top. In the reversed list that entry
    // is at position 10, so the peer goes to 340.
    const int top = page.pane.scrollOffset() / 34;
    EXPECT_EQ(sample.pane.scrollOffset(), 34 * (59 - top));

    page.pane.unlink();
    test::pressKey(page.pane, juce::KeyPress::homeKey);
    EXPECT_EQ(sample.pane.scrollOffset(), 34 * (59 - top)) << "unlinked";
}

TEST(RankedPane, RevealsASelectionMadeElsewhere)
{
    RankedList list(takes(60));
    list.model.select(list.entryNamed("Take 50").path, std::nullopt, false);
    list.pane.syncFromModel();
    // The row ends at 34 * 51 = 1734, and the band below the header is 372 high, which gives 1362.
    EXPECT_EQ(list.pane.scrollOffset(), 34 * 51 - (400 - 28)) << "the least scroll that shows the row";

    list.model.select(list.entryNamed("Take 2").path, std::nullopt, false);
    list.pane.syncFromModel();
    // A row above the view is brought to its top edge, so the offset is the row's own start, 68.
    EXPECT_EQ(list.pane.scrollOffset(), 34 * 2);
}

TEST(RankedPane, TheWheelAndTheScrollbarMoveTheList)
{
    RankedList list(takes(60));
    // The content is the header, 60 rows and 6 of padding: 2074, less the height of 400, leaves
    // 1674.
    const int most = 28 + 60 * 34 + 6 - 400;

    test::turnWheel(list.pane, {100, 200}, -0.5f);
    EXPECT_EQ(list.pane.scrollOffset(), 238) << "half a notch is seven rows";

    test::click(list.pane, {list.pane.getWidth() - 6, 395});
    EXPECT_EQ(list.lastOutcome(), 8);
    // A page is the height less one row, 366, so one row of the former view stays visible: 238 +
    // 366 = 604.
    EXPECT_EQ(list.pane.scrollOffset(), std::min(238 + 400 - 34, most)) << "below the thumb pages down";
    test::pumpPending();
    EXPECT_TRUE(list.loaded.empty());

    test::pressKey(list.pane, juce::KeyPress::endKey);
    EXPECT_EQ(list.pane.scrollOffset(), most);
    test::pressKey(list.pane, juce::KeyPress::pageUpKey);
    EXPECT_EQ(list.pane.scrollOffset(), most - (400 - 34));
    EXPECT_EQ(list.selectedName(), "Take 0") << "scroll keys never select";
}

TEST(RankedPane, TheEmbeddedSearchBoxFiltersAndThePagerTurnsPages)
{
    std::vector<QubEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back(set((i % 2 == 0 ? "Snare " : "Rim ") + std::to_string(i), 99 - i));
    // The 98 are what the embedded pane keeps for itself, 62 above the rows and 36 for the pager,
    // so exactly five rows fit.
    RankedList list(entries, 5 * 34 + 98);
    list.pane.setEmbedded(true, true);
    list.pane.setTopPad(0);

    auto& field = list.pane.embeddedSearchBox().field();
    field.insertTextAtCaret("rim");
    // The text field reports its change through the message loop, so the filter is not set before
    // this.
    test::pumpPending();
    EXPECT_EQ(list.model.shared.filters.searchText, "rim");
    // Every second entry is a "Rim", and the lower-case text still finds all 20.
    EXPECT_EQ(list.model.visibleRows().size(), 20u);

    juce::Image image(juce::Image::ARGB, 336, 268, true);
    juce::Graphics g(image);
    list.pane.paintEntireComponent(g, false);
    // Lays out the pager again from the same numbers, 20 rows in a band of 170, to find its last
    // item, the arrow to the next page.
    const auto items = layOutPager(Paging::of(20, 170), 0, 336, 268);
    test::click(list.pane, items.back().area.getCentre());
    EXPECT_EQ(list.pane.currentPage(), 1);
    EXPECT_EQ(list.pane.scrollOffset(), 170);
}

/// The pointer comes over the pane at that point.
void enter(juce::Component& target, juce::Point<int> at)
{
    // No real pointer moves in the test, so the event is built by hand: no buttons, no pressure or
    // tilt, no clicks and no drag, with the pane as both target and origin.
    target.mouseEnter({juce::Desktop::getInstance().getMainMouseSource(),
                       at.toFloat(),
                       {},
                       0.0f,
                       0.0f,
                       0.0f,
                       0.0f,
                       0.0f,
                       &target,
                       &target,
                       juce::Time::getCurrentTime(),
                       at.toFloat(),
                       juce::Time::getCurrentTime(),
                       0,
                       false});
}

TEST(RankedPane, ShowsTheWholeNameOfARowThatCutsIt)
{
    const std::string longName = "A very long name of a snare that was recorded in a church hall";
    RankedList list({set("Short", 90), set(longName, 80)});
    widgets::B6HoverName tag;
    tag.installOn(list.stage);

    enter(list.pane, list.rowPoint(1));
    EXPECT_TRUE(tag.isVisible());
    EXPECT_EQ(tag.shownText(), core::utf8(longName));

    test::hover(list.pane, list.rowPoint(0));
    EXPECT_FALSE(tag.isVisible()) << "a name that fits needs no tag";
}

TEST(RankedPane, ClearsTheLassoFromTheHeader)
{
    RankedList list(sets({"A", "B", "C"}));
    // The lasso holds the entries that stay visible, so with 0 and 2 the middle one disappears
    // until it is cleared.
    list.model.current.lasso = std::set<int>{0, 2};
    EXPECT_EQ(list.model.visibleRows().size(), 2u);
    // y 12 lies in the header, above the rows that start at 28.
    test::click(list.pane, {list.pane.getWidth() - 30, 12});
    EXPECT_FALSE(list.model.current.lasso.has_value());
    EXPECT_EQ(list.model.visibleRows().size(), 3u);
    EXPECT_EQ(list.lastOutcome(), 7);
}

TEST(RankedPane, LooksRightEmptyAndFull)
{
    RankedList empty({});
    test::saveSnapshot(empty.stage, "library-ranked-empty");

    std::vector<QubEntry> entries;
    for (int i = 0; i < 14; ++i)
        entries.push_back(set(i == 3 ? "A very long name of a snare that was recorded in a church hall"
                                     : "Snare " + std::to_string(i),
                              97 - 6 * i));
    entries[2].favourite = true;
    // Covers an entry without a usable percentage.
    entries[5].similarityPercent = -1;
    RankedList full(entries);
    full.model.feed.rankFlag = true;
    full.model.feed.rankLane = snare;
    full.model.setCommunityUpdates({{entries[1].path, CommunityUpdate{}}});
    // Selects row 1, whose background is compared with that of row 2 below.
    test::click(full.pane, full.rowPoint(1));
    const auto image = test::saveSnapshot(full.stage, "library-ranked-full");
    EXPECT_EQ(image.getWidth(), 336);
    // The favourite's heart is red and the others' are not; the selected row stands out from the one below it.
    const auto redHeartIn = [&](int position) {
        const int y = full.rowPoint(position).y;
        // Scans the favourite band at the right edge, 8 pixels above and below the middle of the
        // row, and stops at the first pixel of exactly the red. An outline in another colour does
        // not count.
        for (int x = image.getWidth() - favouriteBand; x < image.getWidth(); ++x)
            for (int dy = -8; dy <= 8; ++dy)
                if (image.getPixelAt(x, y + dy) == themeColour(ThemeColour::danger))
                    return true;
        return false;
    };
    EXPECT_TRUE(redHeartIn(2));
    EXPECT_FALSE(redHeartIn(0));
    EXPECT_FALSE(redHeartIn(1));
    // x 14 lies between the row's left edge at 8 and the name at 18, so text cannot cover the
    // background there.
    EXPECT_EQ(image.getPixelAt(14, full.rowPoint(1).y), themeColour(ThemeColour::raised));
    EXPECT_NE(image.getPixelAt(14, full.rowPoint(2).y), themeColour(ThemeColour::raised));

    RankedList embedded(takes(100), 5 * 34 + 98);
    embedded.pane.setEmbedded(true, true);
    embedded.pane.setTopPad(0);
    // Each key press turns one whole page in the embedded list, so two lead to page index 2.
    test::pressKey(embedded.pane, juce::KeyPress::pageDownKey);
    test::pressKey(embedded.pane, juce::KeyPress::pageDownKey);
    EXPECT_EQ(embedded.pane.currentPage(), 2);
    test::saveSnapshot(embedded.stage, "library-ranked-embedded");
}

} // namespace
} // namespace bt6::ui::library
