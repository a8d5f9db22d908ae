/*
 * Drives a MapPane over a LibraryViewModel with simulated mouse input and checks what it shows,
 * loads and auditions. MapRig owns the stage, the model and the pane and also serves as the
 * model's sets and previews hooks, so a gesture on the pane passes through the model and ends as a
 * string in loads or previews. Changed lists reach the pane through syncWithModel, and the tests
 * that check the fit paint once before they read the view. Large lists are rendered away from the
 * message thread, so their tests pump the message loop until the image is installed.
 */
#include "ui/library/map/MapPane.h"
#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/library/model/LibraryViewModel.h"

#include <gmock/gmock.h>

namespace bt6::ui::library {
namespace {

using namespace test;
using testing::ElementsAre;

// The path comes from the name alone, so dots of equal name share a path wherever they lie: Tight
// is always /sets/Tight.qub.
QubEntry dotAt(const std::string& name, double x, double y)
{
    QubEntry entry;
    entry.name = name;
    entry.path = "/sets/" + name + ".qub";
    entry.mapX = x;
    entry.mapY = y;
    entry.hasMapPoint = true;
    return entry;
}

/// A map over a model whose snare list holds the given dots, and a record of what it asked the model to do.
struct MapRig : LibrarySets, LibraryPreviews {
    // The default dots span 400 x 100 map units, and the zoom and centre figures in the tests
    // below are worked out from them. The model gets its list and hooks before the pane is shown
    // and synced, so the first paint already fits real data.
    explicit MapRig(std::vector<QubEntry> snares = {dotAt("Tight", 300, 200), dotAt("Fat", 700, 300)})
    {
        model.setLaneList(core::Lane::Snare, std::move(snares));
        model.hooks.sets = this;
        model.hooks.previews = this;
        stage.show(pane);
        pane.syncWithModel();
        paintOnce();
    }

    // Lane number and name run together, so Tight on the snare lane (1) is recorded as "1Tight"
    // and a kick named Boom as "0Boom".
    void loadEntry(int lane, const QubEntry& entry) override { loads.push_back(std::to_string(lane) + entry.name); }
    bool isSameFile(const std::string&, const std::string&) override { return false; }
    void favouriteToggled(int, int) override {}
    // Adds the articulation behind the name: "1Tight-1" is lane 1, Tight, articulation -1.
    void previewEntry(int lane, const QubEntry& entry, int articulation) override
    {
        previews.push_back(std::to_string(lane) + entry.name + std::to_string(articulation));
    }
    void stopPreview() override {}
    logic::ListPreviewTransport previewTransport() override { return {}; }
    bool autoPreviewEnabled() override { return false; }
    std::uint32_t nowMs() override { return 0; }

    // The image is thrown away; what counts is that the pane's painting has run, which settles the
    // fit and asks for any dots image.
    void paintOnce() { pane.createComponentSnapshot(pane.getLocalBounds(), false); }

    // toInt cuts off the fraction, so the result can lie almost a pixel from the exact place on
    // each axis. That is close enough to hit a dot, but exact checks read the view itself.
    juce::Point<int> where(double x, double y) const { return pane.view().toPane(x, y).toInt(); }
    // Reads the list the model shows for that lane and does no range check, so the index must
    // exist. The position holds for the current view only: ask again after a zoom, a pan or a new
    // fit.
    juce::Point<int> whereIs(int lane, int index) const
    {
        const auto& entry = model.lanes.shown[static_cast<std::size_t>(lane)][static_cast<std::size_t>(index)];
        return where(entry.mapX, entry.mapY);
    }

    // The order of these three matters: the pane is built from the model and shown on the stage,
    // and as the last of them it is destroyed first, while both still exist. The size of 1000 x
    // 520 enters the expected numbers throughout.
    Stage stage{1000, 520};
    LibraryViewModel model;
    MapPane pane{model};
    std::vector<std::string> loads, previews;
};

TEST(MapPane, OpensFittedToItsDotsAndFollowsThemUntilTheUserMovesIt)
{
    MapRig rig;
    // Dots 400 x 100 apart: the width decides, with room for the selection ring.
    EXPECT_DOUBLE_EQ(rig.pane.view().zoom, (1000.0 - 34.0) / 400.0);
    // Midway between x = 300 and x = 700. At a zoom of 966 / 400 = 2.415 the dots' height takes
    // only 241.5 pixels, which is why the width sets the limit.
    EXPECT_DOUBLE_EQ(rig.pane.view().centreX, 500.0);
    // The dots sit in the middle of what the buttons along the top (down to y = 46) leave below them.
    EXPECT_DOUBLE_EQ(rig.pane.view().centreY, 250.0 - 46.0 / (2.0 * rig.pane.view().zoom));

    // The view has not been touched by the user yet, so the new list moves it: the middle of 100
    // and 500 is 300.
    rig.model.setLaneList(core::Lane::Snare, {dotAt("Tight", 100, 200), dotAt("Fat", 500, 200)});
    rig.pane.syncWithModel();
    rig.paintOnce();
    EXPECT_DOUBLE_EQ(rig.pane.view().centreX, 300.0);

    // From here on the view belongs to the user. The single dot at (10, 10) would pull a fitted
    // view far away, so an unchanged zoom and centre show that no new fit took place.
    turnWheel(rig.pane, {500, 260}, 0.1f);
    const auto moved = rig.pane.view();
    rig.model.setLaneList(core::Lane::Snare, {dotAt("Tight", 10, 10)});
    rig.pane.syncWithModel();
    rig.paintOnce();
    EXPECT_EQ(rig.pane.view().zoom, moved.zoom);
    EXPECT_EQ(rig.pane.view().centreX, moved.centreX);
}

// A recorded sound at the top right of the data, where the buttons sit, is fitted below them, ring and all, and the
// lowest dot still shows whole.
TEST(MapPane, AFitKeepsTheRecordedMarkerClearOfTheButtons)
{
    MapRig rig({dotAt("Low", 100, 480), dotAt("High", 880, 40)});
    // The recorded point at (900, 30) lies further right and higher than any dot, so a fit that
    // looked at the dots alone would leave it too little room.
    rig.model.feed.recordedLane = core::Lane::Snare;
    rig.model.feed.recordedMapPoints[core::Lane::Snare] = {900, 30};
    rig.pane.setHeatmapButtonShown(true);
    rig.pane.syncWithModel();
    saveSnapshot(rig.stage, "library-map-recorded-by-the-buttons");

    // The marker is checked as a square of 2 x 14.5 = 29 pixels around its centre. The square
    // encloses the ring, so a button that misses the square misses the ring too.
    const float ringRadius = 7.0f + 7.0f + 0.5f;
    const auto marker = juce::Rectangle<float>(2 * ringRadius, 2 * ringRadius).withCentre(rig.where(900, 30).toFloat());
    int buttons = 0;
    for (const auto* child : rig.pane.getChildren())
        if (child->isVisible()) {
            ++buttons;
            EXPECT_FALSE(child->getBounds().toFloat().intersects(marker)) << child->getName();
        }
    // Without this count the loop would also pass if no button were visible at all.
    EXPECT_EQ(buttons, 3);
    EXPECT_LE(rig.where(100, 480).y + 7, rig.pane.getHeight());
}

// Checks both sides of the limit: 8 pixels of travel still count as a click, 9 turn the press into
// a pan that loads nothing.
TEST(MapPane, APressWithinEightPixelsLoadsTheDotAndNineStartAPan)
{
    MapRig rig;
    const auto tight = rig.whereIs(core::Lane::Snare, 0);
    drag(rig.pane, tight, tight + juce::Point(8, 0));
    EXPECT_THAT(rig.loads, ElementsAre("1Tight"));
    EXPECT_EQ(rig.model.currentEntry()->name, "Tight");

    const auto before = rig.pane.view();
    const auto fat = rig.whereIs(core::Lane::Snare, 1);
    drag(rig.pane, fat, fat + juce::Point(0, 9));
    EXPECT_EQ(rig.loads.size(), 1u);
    EXPECT_FALSE(rig.pane.isPristine());
    // Pulling the map down by 9 pixels moves the view's centre up, hence the minus; dividing by
    // the scale turns pixels into map units.
    EXPECT_NEAR(rig.pane.view().centreY, before.centreY - 9.0 / before.scale(), 1e-9);

    // With the middle button the press pans at once; with Shift it lassoes.
    drag(rig.pane, {500, 400}, {480, 400}, juce::ModifierKeys::middleButtonModifier);
    // The earlier pan was purely vertical, so the old centreX still serves as the starting point.
    // Dragging 20 pixels to the left moves the centre to the right.
    EXPECT_NEAR(rig.pane.view().centreX, before.centreX + 20.0 / before.scale(), 1e-9);
    EXPECT_EQ(rig.loads.size(), 1u);
}

TEST(MapPane, ShiftDragKeepsOnlyTheDotsInsideTheLasso)
{
    MapRig rig;
    int actions = 0;
    rig.pane.onMapAction = [&] { ++actions; };
    // The lasso is a square of 40 pixels around Fat. Tight lies 400 map units to the left and
    // stays outside, so the lasso holds only row index 1.
    const auto fat = rig.whereIs(core::Lane::Snare, 1);
    drag(rig.pane, fat - juce::Point(20, 20), fat + juce::Point(20, 20), shiftKey);
    ASSERT_TRUE(rig.model.current.lasso.has_value());
    EXPECT_THAT(*rig.model.current.lasso, ElementsAre(1));
    // The whole drag reports one action, not one for each mouse move, and a lasso loads nothing.
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(rig.loads.empty());
}

TEST(MapPane, DoubleClickLoadsADotOnceAndFitsOnEmptySpace)
{
    MapRig rig;
    // A double click contains two clicks, and only one of them may load.
    doubleClick(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    EXPECT_THAT(rig.loads, ElementsAre("1Tight"));

    // Zooms away from the fit first, so that a double click on a dot which wrongly fitted the view
    // would show up as a changed zoom. The dot has moved on the pane by then, so its place is
    // asked for again.
    turnWheel(rig.pane, {100, 100}, 0.5f);
    const double zoomed = rig.pane.view().zoom;
    doubleClick(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    EXPECT_EQ(rig.pane.view().zoom, zoomed);

    // An empty corner: the zoom returns to 2.415, and the load count stays at the two made by the
    // double clicks on Tight.
    doubleClick(rig.pane, {5, 510});
    EXPECT_DOUBLE_EQ(rig.pane.view().zoom, (1000.0 - 34.0) / 400.0);
    EXPECT_EQ(rig.loads.size(), 2u);

    // The fit was the user's: later data do not move the view.
    rig.model.setLaneList(core::Lane::Snare, {dotAt("Tight", 900, 500), dotAt("Fat", 950, 510)});
    rig.pane.syncWithModel();
    rig.paintOnce();
    // Following the new dots would have put the centre at x = 925.
    EXPECT_DOUBLE_EQ(rig.pane.view().centreX, 500.0);
}

TEST(MapPane, WheelZoomStopsAtTheFitAndAtEight)
{
    MapRig rig;
    const double fitted = rig.pane.view().zoom;
    // Twenty full turns are meant to run well past the limit, so the check sees the stop itself
    // and not a value on the way there.
    for (int turn = 0; turn < 20; ++turn)
        turnWheel(rig.pane, {300, 300}, 1.0f);
    EXPECT_DOUBLE_EQ(rig.pane.view().zoom, 8.0);
    for (int turn = 0; turn < 20; ++turn)
        turnWheel(rig.pane, {300, 300}, -1.0f);
    // The lower limit is the smaller of 1 and the fit. These dots fit at 2.415, so here the zoom
    // goes down to 1.0, further out than the fit.
    EXPECT_DOUBLE_EQ(rig.pane.view().zoom, std::min(1.0, fitted));
}

TEST(MapPane, TheWheelKeepsThePointUnderThePointer)
{
    MapRig rig;
    // The map point under the pointer is noted before the zoom and converted back afterwards; it
    // must come out at the same pixel, give or take rounding.
    const auto anchor = rig.pane.view().toMap(200, 150);
    turnWheel(rig.pane, {200, 150}, 0.3f);
    const auto after = rig.pane.view().toPane(anchor.x, anchor.y);
    EXPECT_NEAR(after.x, 200.0, 1e-6);
    EXPECT_NEAR(after.y, 150.0, 1e-6);
}

TEST(MapPane, HoverAuditionsAfterThePauseUnlessPendingOrLeft)
{
    auto pending = dotAt("Empty", 700, 300);
    // A count that is known and zero marks an entry with nothing to play. It can still be hovered,
    // but no audition is scheduled for it.
    pending.previewCountKnown = true;
    pending.previewCount = 0;
    MapRig rig({dotAt("Tight", 300, 200), pending});

    hover(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    EXPECT_EQ(rig.pane.hoveredIndex(), 0);
    EXPECT_TRUE(rig.pane.isTimerRunning());
    EXPECT_EQ(rig.pane.getTimerInterval(), 90);
    // Called by hand, so the test does not have to wait out the 90 ms.
    rig.pane.timerCallback();
    EXPECT_THAT(rig.previews, ElementsAre("1Tight-1"));
    EXPECT_TRUE(rig.pane.hoverCard().valid);

    hover(rig.pane, rig.whereIs(core::Lane::Snare, 1));
    EXPECT_EQ(rig.pane.hoveredIndex(), 1);
    EXPECT_FALSE(rig.pane.isTimerRunning());

    hover(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    // Leaving the pane is sent as a handmade event. It must stop the timer, and a callback that
    // arrives late anyway must find nothing to play, so the count stays at one.
    rig.pane.mouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                        &rig.pane, &rig.pane, juce::Time(), {}, juce::Time(), 0, false));
    EXPECT_FALSE(rig.pane.isTimerRunning());
    rig.pane.timerCallback();
    EXPECT_EQ(rig.previews.size(), 1u);

    // With the speaker off nothing is scheduled.
    click(*rig.pane.speaker());
    hover(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    EXPECT_FALSE(rig.pane.isTimerRunning());
}

TEST(MapPane, ARightClickAsksForTheMenuOfTheDotsRow)
{
    MapRig rig;
    std::vector<int> menus;
    // Only the row is kept. The second click, on empty space at (5, 5), must ask for no menu, so a
    // single entry is expected.
    rig.pane.onEntryMenu = [&](int row, juce::Point<int>) { menus.push_back(row); };
    click(rig.pane, rig.whereIs(core::Lane::Snare, 1), rightButton);
    click(rig.pane, {5, 5}, rightButton);
    EXPECT_THAT(menus, ElementsAre(1));
    EXPECT_TRUE(rig.loads.empty());
}

TEST(MapPane, ADotOfAnotherGroupSwitchesTheMapToItsGroup)
{
    MapRig rig;
    // The new dot can change the fit, so the pane is synced and painted before the dot's place on
    // it is computed.
    rig.model.setLaneList(core::Lane::Kick, {dotAt("Boom", 500, 100)});
    rig.pane.syncWithModel();
    rig.paintOnce();
    std::vector<std::string> clicked;
    rig.pane.onEntryClicked = [&](int lane, const QubEntry& entry) {
        clicked.push_back(std::to_string(lane) + entry.name);
    };
    // The snare's map also shows the kick's dots. A click on one switches to group 0, loads into
    // lane 0 rather than the snare lane, and reports the entry through onEntryClicked.
    click(rig.pane, rig.whereIs(core::Lane::Kick, 0));
    EXPECT_EQ(rig.model.mapGroup(), 0);
    EXPECT_THAT(rig.loads, ElementsAre("0Boom"));
    EXPECT_THAT(clicked, ElementsAre("0Boom"));
}

TEST(MapPane, CommunityRingsLoseTiesAndActOnClickAndDoubleClick)
{
    MapRig rig;
    // Shared lies exactly on Tight, so a click there has to choose between the two; Alone has its
    // spot to itself.
    auto shared = dotAt("Shared", 300, 200);
    shared.previewUrl = "https://example.invalid/preview";
    shared.communityId = "c1";
    auto alone = dotAt("Alone", 500, 400);
    alone.previewUrl = shared.previewUrl;
    alone.communityId = "c2";
    rig.model.setCommunityList(core::Lane::Snare, {shared, alone});
    struct Community final : CommunityRows {
        std::vector<std::string> previewed, opened;
        void previewCommunityEntry(int, const QubEntry& entry) override { previewed.push_back(entry.name); }
        void openCommunityEntry(int, const QubEntry& entry) override { opened.push_back(entry.name); }
        void updateCommunityFile(const std::string&) override {}
    } community;
    const auto& previewed = community.previewed;
    const auto& opened = community.opened;
    rig.model.hooks.community = &community;
    rig.pane.syncWithModel();
    rig.paintOnce();

    // At the tie the library's own dot wins: it loads, and the community entry is not previewed.
    click(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    EXPECT_THAT(rig.loads, ElementsAre("1Tight"));
    EXPECT_TRUE(previewed.empty());

    const auto ring = rig.where(500, 400);
    hover(rig.pane, ring);
    // The index counts within the community list, where Alone comes second.
    EXPECT_EQ(rig.pane.hoveredCommunity(), 1);
    EXPECT_EQ(rig.pane.hoverCard().name, "Alone");
    click(rig.pane, ring);
    EXPECT_THAT(previewed, ElementsAre("Alone"));
    // The double click adds one preview, not two, and opens the entry once.
    doubleClick(rig.pane, ring);
    EXPECT_THAT(previewed, ElementsAre("Alone", "Alone"));
    EXPECT_THAT(opened, ElementsAre("Alone"));
}

TEST(MapPane, LinkedPanesShareTheirView)
{
    // Alone, the second pane would fit to at most 966 / 800 = 1.2075, against 2.415 for the first,
    // so equal zooms can only come from the link.
    MapRig first, second({dotAt("Tight", 100, 100), dotAt("Fat", 900, 420)});
    first.pane.linkPeer(second.pane);
    EXPECT_DOUBLE_EQ(second.pane.view().zoom, first.pane.view().zoom);

    drag(first.pane, {500, 400}, {450, 380});
    EXPECT_DOUBLE_EQ(second.pane.view().centreX, first.pane.view().centreX);
    EXPECT_DOUBLE_EQ(second.pane.view().centreY, first.pane.view().centreY);
    // The pan was made in the first pane, yet it counts as a user's move in the second as well.
    EXPECT_FALSE(second.pane.isPristine());

    // One linkPeer call works in both directions: a fit made in the second pane reaches the first.
    doubleClick(second.pane, {5, 510});
    EXPECT_DOUBLE_EQ(first.pane.view().zoom, second.pane.view().zoom);
    EXPECT_DOUBLE_EQ(first.pane.view().centreX, 500.0);
}

TEST(MapPane, WithoutMapDataThePaneIsInert)
{
    MapRig rig;
    // The button is asked for on purpose: without map data it must stay hidden all the same.
    rig.pane.setHeatmapButtonShown(true);
    rig.model.setMapReady(false);
    rig.pane.syncWithModel();
    EXPECT_FALSE(rig.pane.speaker()->isVisible());
    EXPECT_FALSE(rig.pane.stop().isVisible());
    EXPECT_FALSE(rig.pane.heatmap()->isVisible());

    // The model still holds the dots, so the pointer goes exactly where Tight would be, and still
    // nothing is hovered or loaded.
    hover(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    click(rig.pane, rig.whereIs(core::Lane::Snare, 0));
    EXPECT_EQ(rig.pane.hoveredIndex(), -1);
    EXPECT_TRUE(rig.loads.empty());
}

TEST(MapPane, TogglesReportTheirStates)
{
    MapRig rig;
    std::vector<std::string> events;
    rig.pane.onHeatmapChanged = [&](bool on) { events.push_back(on ? "heat" : "groups"); };
    rig.pane.onCommunityChanged = [&](bool on) { events.push_back(on ? "community" : "alone"); };
    rig.pane.onPreviewsChanged = [&](bool on) { events.push_back(on ? "speak" : "quiet"); };
    rig.pane.onStopPreview = [&] { events.push_back("stop"); };
    rig.pane.setHeatmapButtonShown(true);
    rig.pane.setCommunityButtonShown(true);

    click(control<juce::Button>(rig.pane, "Heatmap"));
    click(control<juce::Button>(rig.pane, "Community"));
    click(control<juce::Button>(rig.pane, "Mouseover previews"));
    click(control<juce::Button>(rig.pane, "Stop preview"));
    // Heatmap and community start off and previews start on, so the first click on each gives
    // "heat", "community" and "quiet".
    EXPECT_THAT(events, ElementsAre("heat", "community", "quiet", "stop"));
    EXPECT_EQ(rig.pane.colourMode, MapPane::ColourMode::Heatmap);
    EXPECT_EQ(rig.pane.community()->getBounds().getX(), 1000 - 126 - 40);

    rig.pane.setHeatmap(false);
    EXPECT_FALSE(rig.pane.heatmap()->getToggleState());
    // This removes the speaker button altogether and hides the stop button, yet the community
    // button keeps its place.
    rig.pane.disablePreviews();
    EXPECT_EQ(rig.pane.speaker(), nullptr);
    EXPECT_FALSE(rig.pane.stop().isVisible());
    EXPECT_EQ(rig.pane.community()->getBounds().getX(), 1000 - 126 - 40);
}

// The fixed seed gives the same dots on every call, and a longer list begins with the same dots as
// a shorter one. Positions stay within 40 to 960 and 30 to 490, similarity within 0 to 100.
std::vector<QubEntry> manyDots(int count)
{
    std::vector<QubEntry> dots;
    juce::Random random(7);
    for (int i = 0; i < count; ++i) {
        auto dot = dotAt("Set " + std::to_string(i), 40 + random.nextDouble() * 920, 30 + random.nextDouble() * 460);
        dot.similarityPercent = random.nextInt(101);
        dots.push_back(std::move(dot));
    }
    return dots;
}

TEST(MapPane, LargeLibrariesAreRenderedOffTheMessageThread)
{
    // 4000 dots are still drawn during the paint itself, so no key is waiting; one dot more,
    // below, sends the work to the background.
    MapRig rig(manyDots(4000));
    EXPECT_EQ(rig.pane.waitingDotsKey(), 0u);
    const auto direct = rig.pane.imageBuildCount();
    EXPECT_GE(direct, 1u);
    rig.paintOnce();
    // Painting an unchanged map again reuses the image.
    EXPECT_EQ(rig.pane.imageBuildCount(), direct);

    rig.model.setLaneList(core::Lane::Snare, manyDots(4001));
    rig.pane.syncWithModel();
    rig.paintOnce();
    const auto waiting = rig.pane.waitingDotsKey();
    EXPECT_NE(waiting, 0u);
    // The finished image is handed over through the message loop, so nothing arrives until the
    // loop is pumped.
    ASSERT_TRUE(pumpUntil([&] { return rig.pane.installedDotsKey() != 0; }));
    EXPECT_EQ(rig.pane.installedDotsKey(), waiting);
    EXPECT_EQ(rig.pane.waitingDotsKey(), 0u);
    EXPECT_EQ(rig.pane.imageBuildCount(), direct + 1);

    // The same picture asks for nothing more; a pan asks again and keeps showing the old dots meanwhile.
    rig.paintOnce();
    EXPECT_EQ(rig.pane.waitingDotsKey(), 0u);
    drag(rig.pane, {500, 300}, {400, 300});
    rig.paintOnce();
    EXPECT_NE(rig.pane.waitingDotsKey(), 0u);
    EXPECT_EQ(rig.pane.installedDotsKey(), waiting);
}

/// The picture of a pane that has only ever been painted with the given row selected.
juce::Image freshPicture(const std::vector<QubEntry>& dots, int cursor)
{
    // The cursor is set before the pane exists, so no trace of an earlier selection can be in the
    // picture. The stage has MapRig's size, without which samePixels would fail at once.
    Stage stage{1000, 520};
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, std::vector(dots));
    model.setCursor(cursor);
    MapPane pane{model};
    stage.show(pane);
    pane.syncWithModel();
    return pane.createComponentSnapshot(pane.getLocalBounds(), false);
}

// Exact equality with no tolerance. The sizes are compared first, so the loops read both images
// within their bounds.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST(MapPane, MovingTheSelectionPaintsWhatAFreshPaneWould)
{
    auto unranked = manyDots(300);
    for (auto& dot : unranked)
        dot.similarityPercent = -1;
    // Ranked dots keep their colours; unranked ones are shaded by their distance from the selected dot.
    for (const auto& dots : {manyDots(300), unranked}) {
        MapRig rig(dots);
        const auto before = rig.pane.createComponentSnapshot(rig.pane.getLocalBounds(), false);
        // No sync follows: the next paint must pick up the new cursor from the model by itself.
        rig.model.setCursor(5);
        const auto after = rig.pane.createComponentSnapshot(rig.pane.getLocalBounds(), false);
        // Shows that the selection is visible at all; otherwise the comparison with the fresh pane
        // could pass without proving anything.
        EXPECT_FALSE(samePixels(before, after));
        EXPECT_TRUE(samePixels(after, freshPicture(dots, 5)));
    }
}

TEST(MapPane, ADotsImageThatArrivesAfterThePaneIsGoneIsDropped)
{
    std::uint64_t gone = 0;
    {
        MapRig rig(manyDots(4500));
        // The key is copied out because the rig is destroyed at the end of this block, while its
        // image is still outstanding.
        gone = rig.pane.waitingDotsKey();
        ASSERT_NE(gone, 0u);
    }
    // A new pane may take the old one's place in memory: it must get only its own picture.
    MapRig next(manyDots(4600));
    const auto wanted = next.pane.waitingDotsKey();
    // The different dot count is there to give a different key; with equal keys the old image
    // could not be told from the new one.
    ASSERT_NE(wanted, gone);
    ASSERT_TRUE(pumpUntil([&] { return next.pane.installedDotsKey() != 0; }));
    // Lets whatever is still queued arrive, so a late image of the old pane would show up in the
    // checks below.
    pumpPending();
    EXPECT_EQ(next.pane.installedDotsKey(), wanted);
    EXPECT_EQ(next.pane.imageBuildCount(), 1u);
}

TEST(MapPane, SnapshotsOfAnEmptyAndAFullMap)
{
    // The empty list must be passed explicitly, since leaving it out would bring in the two
    // default dots.
    MapRig empty(std::vector<QubEntry>{});
    empty.model.feed.mapAvailable.fill(false); // as the feed leaves an index without records
    empty.pane.syncWithModel();
    const auto emptyImage = saveSnapshot(empty.stage, "library-map-empty");

    auto dots = manyDots(600);
    // Marks rows 0, 9, 18 and so on up to 594, so both kinds of row appear in the picture.
    for (std::size_t i = 0; i < dots.size(); i += 9)
        dots[i].isArticulationRow = true;
    MapRig full(std::move(dots));
    full.model.setLaneList(core::Lane::Kick, manyDots(200));
    auto ring = dotAt("Shared", 480, 250);
    full.model.setCommunityList(core::Lane::Snare, {ring});
    full.model.feed.recordedLane = core::Lane::Snare;
    full.model.feed.recordedMapPoints[core::Lane::Snare] = {520, 240};
    full.model.setCursor(4);
    full.pane.setHeatmapButtonShown(true);
    full.pane.setCommunityButtonShown(true);
    full.pane.syncWithModel();
    hover(full.pane, full.whereIs(core::Lane::Snare, 4));
    const auto fullImage = saveSnapshot(full.stage, "library-map-full");

    full.pane.setHeatmap(true);
    saveSnapshot(full.stage, "library-map-heatmap");
    const auto sharp = saveSnapshot(full.pane, "library-map-heatmap-2x", 2.0f);
    // The scale of 2 doubles the pixels of the 1000 wide pane.
    EXPECT_EQ(sharp.getWidth(), 2000);

    // The full map shows its dots where the empty one shows only the background.
    EXPECT_EQ(emptyImage.getPixelAt(500, 260), emptyImage.getPixelAt(300, 200));
    // Row 1 is neither the selected row 4 nor one of the marked articulation rows, so its pixel
    // shows an ordinary dot.
    const auto dot = full.whereIs(core::Lane::Snare, 1);
    EXPECT_NE(fullImage.getPixelAt(dot.x, dot.y), emptyImage.getPixelAt(dot.x, dot.y));
}

} // namespace
} // namespace bt6::ui::library
