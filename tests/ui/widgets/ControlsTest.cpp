/*
 * Drives single widgets through synthetic clicks, keys, ticks and off-screen painting, then checks
 * their state or pixels. Geometry tests derive sizes from the widget's own natural width where
 * that depends on the font. Painting tests render the same thing twice under one changed condition
 * and compare the images, so they need no stored reference pictures. The last test calls the timer
 * callback by hand, which makes the clock values exact.
 */
#include "support/gui/Controls.h"
#include "support/gui/Stage.h"
#include "ui/widgets/Widgets.h"
#include "ui/widgets/theme/RoundedClip.h"
#include "ui/widgets/theme/StockLookAndFeel.h"

#include <gmock/gmock.h>

namespace bt6::ui::widgets {
namespace {

using namespace test;
using testing::ElementsAre;

TEST(SegmentGroup, SelectsOnlyNewEnabledSegments)
{
    B6SegmentGroup group({"A", "B", "C", "D"}, B6SegmentGroup::Style::Compact, "Group");
    group.setSize(100, 22);
    group.setSegmentEnabled(2, false);
    std::vector<int> picked;
    group.onSelect = [&](int index) { picked.push_back(index); };

    // Segments are 22 wide and start at 0, 25, 50 and 75.
    for (const int x : {5, 23, 25, 30, 55, 96})
        click(group, {x, 10});
    EXPECT_THAT(picked, ElementsAre(1, 3));

    // Index 9 is beyond the two new items and is held to the last one. Replacing the items doesn't
    // call onSelect, so the count of picks stays at two.
    group.setItems({"A", "B"}, 9);
    EXPECT_EQ(group.selectedIndex(), 1);
    EXPECT_EQ(picked.size(), 2u);
}

// Drawn from a cached image, as a window draws its children: the look follows the group's state, so that a switch
// disabled for a while (the input mode during an export) is drawn lit again once it can be used.
TEST(SegmentGroup, LooksAsUsableAsItIs)
{
    juce::Component window;
    B6SegmentGroup group({"LIVE", "DRUM", "KIT"}, B6SegmentGroup::Style::Standard, "Input mode");
    window.setSize(216, 28);
    window.addAndMakeVisible(group);
    group.setBounds(window.getLocalBounds());
    group.setBufferedToImage(true);
    // The sample point lies in the first segment, which spans about a third of the 216 pixels and
    // is the selected one.
    const auto selectedFill = [&] { return window.createComponentSnapshot(window.getLocalBounds()).getPixelAt(10, 14); };

    const auto lit = selectedFill();
    // The group is buffered, so a change of state that didn't discard the cached image would give
    // the same pixel here.
    group.setEnabled(false);
    EXPECT_NE(selectedFill(), lit);
    group.setEnabled(true);
    EXPECT_EQ(selectedFill(), lit);
}

TEST(SegmentGroup, ShrinksOnlyWordsAndByAtMostFourteenPixels)
{
    B6SegmentGroup group({"A", "SNARE"}, B6SegmentGroup::Style::Standard, "Group");
    group.setFitToText(true);
    // With 500 pixels there is room to spare, so these are the natural widths the cases below
    // subtract from.
    group.setSize(500, 28);
    const int letter = group.segmentBounds(0).getWidth(), word = group.segmentBounds(1).getWidth();
    EXPECT_EQ(letter + word, group.contentWidth());

    // With 3 pixels missing the word gives up 4. With 40 missing it stops at 14, and the two
    // segments are then 26 pixels wider than the group.
    for (const auto& [missing, shrink] : {std::pair(3, 4), std::pair(40, 14)}) {
        group.setSize(letter + word - missing, 28);
        EXPECT_EQ(group.segmentBounds(0).getWidth(), letter);
        EXPECT_EQ(group.segmentBounds(1).getWidth(), word - shrink);
    }
}

TEST(DropChip, ArrowsStepAndReturnIsLeftToTheShell)
{
    B6DropChip chip("Chip");
    chip.addItemList({"A", "B"}, 1);
    chip.setSelectedId(1);
    EXPECT_TRUE(pressKey(chip, juce::KeyPress::downKey));
    // The second press finds the last item selected. It is still consumed, but the selection
    // neither moves on nor wraps.
    EXPECT_TRUE(pressKey(chip, juce::KeyPress::downKey));
    // An arrow with Ctrl is passed on without stepping, which the final text confirms.
    EXPECT_FALSE(pressKey(chip, juce::KeyPress::upKey, ctrlKey));
    EXPECT_FALSE(pressKey(chip, juce::KeyPress::returnKey));
    EXPECT_EQ(chip.getText(), "B");
}

TEST(StatePill, WrapsOnlyWhenAllowedAndTooNarrow)
{
    B6StatePill pill("CAPTURING HITS", "State");
    const int narrow = pill.bestWidth() - 10;
    EXPECT_EQ(pill.lineCount(narrow), 1);

    pill.setTwoLines();
    EXPECT_EQ(pill.lineCount(pill.bestWidth()), 1);
    EXPECT_EQ(pill.lineCount(narrow), 2);
    // The width in use follows the longer of the two lines, "CAPTURING", plus 24 pixels around it,
    // rather than the width on offer.
    EXPECT_NEAR(pill.usedWidth(narrow), textWidth("CAPTURING", type::caps) + 24, 8.0);
}

TEST(HoverName, StaysInsideItsHostAndLeavesWithItsTarget)
{
    Stage host(200, 100);
    B6HoverName tag;
    tag.installOn(host);
    juce::Component other;
    host.show(other);

    using Departure = std::function<void(std::unique_ptr<juce::Component>&)>;
    // The target can go in three ways: hidden, taken out of its parent, or deleted outright. In
    // the last case the tag must let go of a component that no longer exists.
    for (const Departure& depart : {Departure([](auto& item) { item->setVisible(false); }),
                                    Departure([&](auto& item) { host.removeChildComponent(item.get()); }),
                                    Departure([](auto& item) { item.reset(); })}) {
        auto item = std::make_unique<juce::Component>();
        host.show(*item, {150, 40, 40, 20});
        showHoverNameFor(*item, item->getLocalBounds(), "A rather long name", makeFont(type::body), juce::Colours::white);
        // A request to hide the name for a component that isn't the current target has no effect.
        hideHoverNameFor(other);
        EXPECT_TRUE(tag.isVisible());
        // Centred on or started at the item, the long name would run past the 200 pixel host, so
        // it is pushed back to end 4 pixels before the edge.
        EXPECT_EQ(tag.getRight(), 196);

        depart(item);
        EXPECT_FALSE(tag.isVisible());
    }
}

TEST(LookAndFeel, TooltipsHoldEveryLineAndStayOnScreen)
{
    B6LookAndFeel look;
    const juce::Rectangle screen(0, 0, 400, 300);
    // The pointer sits 5 pixels from the bottom right corner, where a tip placed below and to the
    // right would leave the screen.
    const auto oneLine = look.getTooltipBounds("Gate threshold of this lane", {395, 295}, screen);
    const auto twoLines = look.getTooltipBounds(withAllLanesHint("Gate threshold of this lane"), {395, 295}, screen);
    EXPECT_TRUE(screen.contains(twoLines));
    EXPECT_EQ(twoLines.getWidth(), oneLine.getWidth());
    EXPECT_EQ(twoLines.getHeight(), oneLine.getHeight() + 13);
    EXPECT_EQ(withAllLanesHint("Gain"), "Gain\nAlt-drag: all lanes.");
    // Adding the hint to a text that already ends with it changes nothing.
    EXPECT_EQ(withAllLanesHint(withAllLanesHint("Gain")), "Gain\nAlt-drag: all lanes.");
}

// The box of the pixels of the alert's inside (its frame and rounded corners left out) where the two paintings differ.
juce::Rectangle<int> differingArea(const juce::Image& painted, const juce::Image& reference)
{
    // Has to agree with the reduced(4) in the test below, which uses the same margin to decide
    // whether an icon touches the edge.
    constexpr int frame = 4;
    juce::Rectangle<int> area;
    for (int y = frame; y < painted.getHeight() - frame; ++y)
        for (int x = frame; x < painted.getWidth() - frame; ++x)
            if (painted.getPixelAt(x, y) != reference.getPixelAt(x, y))
                area = area.isEmpty() ? juce::Rectangle(x, y, 1, 1) : area.getUnion({x, y, 1, 1});
    return area;
}

TEST(LookAndFeel, AnAlertIconStaysWholeInsideTheBoxAndLeftOfTheText)
{
    B6LookAndFeel themed;
    StockLookAndFeel stock;
    // Both looks have to meet the same layout rules, with either icon.
    for (auto* look : std::initializer_list<juce::LookAndFeel_V4*>{&themed, &stock})
        for (const auto icon : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::QuestionIcon}) {
            // The window lays its text out in its text colour, so each colour needs a window of its own.
            juce::Rectangle<int> bounds;
            const auto paint = [&](juce::Colour text) {
                juce::AlertWindow alert("File already exists",
                                        "There's already a file called: /tmp/take1.state\n\nAre you sure you want to "
                                        "overwrite it?",
                                        icon);
                alert.setLookAndFeel(look);
                alert.setColour(juce::AlertWindow::textColourId, text);
                alert.setColour(juce::AlertWindow::backgroundColourId, juce::Colours::black);
                alert.addButton("Overwrite", 1);
                alert.addButton("Cancel", 0);
                // Kept for the code after the lambda. Both windows have the same content, so the
                // second call stores the same size as the first.
                bounds = alert.getLocalBounds();
                juce::Image image(juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true);
                {
                    juce::Graphics g(image);
                    // paint is called through Component, where it is public. It draws the window
                    // itself but not its children, so the buttons never show up as a difference.
                    static_cast<juce::Component&>(alert).paint(g);
                }
                alert.setLookAndFeel(nullptr);
                return image;
            };
            // Transparent text leaves the icon as the only difference from a black ground, and
            // white text then differs from that picture by the text alone.
            const auto iconOnly = paint(juce::Colours::transparentBlack);
            const auto withText = paint(juce::Colours::white);
            juce::Image ground(juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
            ground.clear(ground.getBounds(), juce::Colours::black);

            const auto iconArea = differingArea(iconOnly, ground);
            const auto textArea = differingArea(withText, iconOnly);
            ASSERT_FALSE(iconArea.isEmpty());
            ASSERT_FALSE(textArea.isEmpty());
            const auto inside = bounds.reduced(4);
            // The comparison starts at the inset, so an icon cut off by the edge would begin
            // exactly at inside.getX(). Requiring more proves at least one blank column before it.
            EXPECT_GT(iconArea.getX(), inside.getX()) << "not cut by the left edge";
            EXPECT_GT(iconArea.getY(), inside.getY()) << "not cut by the top edge";
            EXPECT_LE(iconArea.getRight(), textArea.getX()) << "clear of the text";
            EXPECT_LT(iconArea.getBottom(), bounds.getHeight() - look->getAlertWindowButtonHeight()) << "above the buttons";
        }
}

TEST(RoundedClip, PaintsWhatClippingToThePathWould)
{
    const auto render = [](juce::Rectangle<int> dirty, const std::function<void(juce::Graphics&)>& paintIt) {
        juce::Image image(juce::Image::ARGB, 120, 60, true);
        juce::Graphics g(image);
        g.reduceClipRegion(dirty);
        // Half transparency exposes seams: a pixel painted twice would rise from an alpha of about
        // 128 to about 191, and one left out would stay at 0. Both are far beyond the tolerance of
        // 3.
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        paintIt(g);
        return image;
    };

    // The second shape starts on a half pixel, so its vertical edges are only partly covered.
    for (const auto shape : {juce::Rectangle(10.0f, 10.0f, 100.0f, 40.0f), juce::Rectangle(10.5f, 10.0f, 100.0f, 40.0f)}) {
        // The three dirty areas are the whole image, a strip clear of the corners and a piece that
        // cuts through the top left corner.
        for (const auto dirty : {juce::Rectangle(120, 60), juce::Rectangle(40, 0, 20, 60), juce::Rectangle(0, 0, 14, 30)}) {
            const auto split = render(dirty, [&](auto& g) { paint::paintInsideRounded(g, shape, 8.5f, [&] { g.fillAll(); }); });
            const auto whole = render(dirty, [&](auto& g) { g.fillRoundedRectangle(shape, 8.5f); });
            int worst = 0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 120; ++x)
                    worst = std::max(worst, std::abs(split.getPixelAt(x, y).getAlpha() - whole.getPixelAt(x, y).getAlpha()));
            EXPECT_LE(worst, 3) << shape.toString() << " in " << dirty.toString();
        }
    }
}

TEST(VizService, TicksActiveClientsThatAreStillRegistered)
{
    struct Client : viz::B6VizService::Client {
        void vizTick(double clock) override
        {
            ticks.push_back(clock);
            if (onTick)
                onTick();
        }
        bool vizActive() const override { return active; }

        std::vector<double> ticks;
        std::function<void()> onTick;
        bool active = true;
    } first, removed, idle;

    viz::B6VizService service;
    // first is registered twice but must be ticked once a round. It also precedes removed, so the
    // removal in its tick happens while the service is still going through its clients.
    for (auto* client : {&first, &first, &removed, &idle})
        service.addClient(client);
    first.onTick = [&] { service.removeClient(&removed); };
    idle.active = false;

    for (const bool showing : {true, false, true}) {
        // showing is captured by value because the gate stays in the service after the loop
        // variable has gone.
        service.gate = [showing] { return showing; };
        service.timerCallback();
    }
    // The closed gate in the second round stops the clock as well as the ticks, so the third round
    // continues at 0.066 and not at 0.099.
    EXPECT_THAT(first.ticks, ElementsAre(0.033, 0.066));
    EXPECT_TRUE(removed.ticks.empty() && idle.ticks.empty());
}

} // namespace
} // namespace bt6::ui::widgets
