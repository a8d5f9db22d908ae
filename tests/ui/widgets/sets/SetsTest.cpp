/*
 * Checks the logic behind the set widgets: the description that travels with a dragged QUB, the
 * choices offered by a drum's row, and the list of sounds that a search narrows down. The tests
 * build their input by hand and compare ids and texts literally, so a change of wording, numbering
 * or sort order shows up here.
 */
#include "support/gui/Controls.h"
#include "ui/widgets/sets/QubDrag.h"
#include "ui/widgets/sets/RouteChoices.h"
#include "ui/widgets/sets/SetChoices.h"

#include <gtest/gtest.h>

namespace bt6::ui {
namespace {

using namespace edit::tomqub;
using library::logic::QubDrag;

TEST(QubDrag, SurvivesItsDescriptionAndRefusesForeignOnes)
{
    const QubDrag drag{"/sets/Grüne Snare.QUB", 3, lib::DrumType::Snare, "Grüne Snare"};
    auto description = drag.toVar();
    EXPECT_EQ(QubDrag::read(description), drag);

    // The var refers to a shared object, so these changes reach `description` itself. A type
    // number that stands for no drum still reads, as Unknown, while a wrong kind or a bare string
    // gives nothing.
    description.getDynamicObject()->setProperty("type", 9);
    EXPECT_EQ(QubDrag::read(description)->type, lib::DrumType::Unknown);
    description.getDynamicObject()->setProperty("kind", "other");
    EXPECT_FALSE(QubDrag::read(description));
    EXPECT_FALSE(QubDrag::read("bt6.qubDrag"));
}

TEST(QubDrag, ImageWidthStaysWithinItsLimits)
{
    EXPECT_EQ(makeDragImage(QubDrag{.name = "a"}).getScaledBounds().getWidth(), 80.0);
    EXPECT_EQ(makeDragImage(QubDrag{.name = std::string(200, 'm')}).getScaledBounds().getWidth(), 260.0);
}

TEST(QubDrag, StartsOnceWhenThePointerLeavesTheRow)
{
    struct Row : juce::Component {
        void mouseDrag(const juce::MouseEvent& event) override { starter.mouseDrag(*this, event); }
        library::logic::QubDragStarter starter;
    } row;
    row.setSize(100, 20);
    int started = 0;
    row.starter.startDrag = [&](const QubDrag&, juce::Component&) { ++started; };

    EXPECT_FALSE(row.starter.arm({.path = "notes.txt"}));
    ASSERT_TRUE(row.starter.arm({.path = "kick.QUB"}));
    // The row is 100 by 20, so a drag to (90, 15) stays inside and starts nothing. The starter
    // remains armed: the next drag, to y = 200, leaves the row and starts without another arm().
    test::drag(row, {5, 5}, {90, 15});
    EXPECT_EQ(started, 0);
    test::drag(row, {5, 5}, {5, 200});
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(row.starter.finish());
}

TEST(RouteChoices, ListWhatEachKindOfRowCanPlay)
{
    RouteState row{
        .defaultSound = 2, .available = {1, 4}, .soundNames = {"Floor", "Rim", "Mid", "High"}, .laneQubName = "Maple"};
    auto choices = choiceText(row);
    // An id is the sound's number plus 1, and numbers count from 1 through soundNames: Rim is
    // sound 2 and gets id 3. The default sound is listed although `available` holds only 1 and 4.
    // Mid, sound 3, is neither and stays out.
    EXPECT_EQ(choices.items,
              (std::vector<RouteItem>{{2, "FLOOR"}, {3, "RIM"}, {5, "HIGH"}, {901, "CHOOSE A QUB…", true}}));
    EXPECT_EQ(choices.selectedId, 3);
    EXPECT_EQ(choices.tooltip, "Plays Rim. Choose which sound this tom plays, or a QUB of its own.");

    row.currentSound = 4;
    EXPECT_EQ(choiceText(row).selectedId, 5);

    // For a hi-hat the automatic sound comes first, under the separate id 903 but with the name of
    // the sound it stands for, here number 3.
    row.hiHat = true;
    row.autoSound = 3;
    EXPECT_EQ(choiceText(row).items.front(), (RouteItem{903, "MID"}));

    row.hasOwnQub = true;
    row.ownQubName = "Birch";
    row.ownQubDetail = "tip";
    choices = choiceText(row);
    EXPECT_EQ(choices.items,
              (std::vector<RouteItem>{{900, "BIRCH · TIP"}, {902, "USE MAPLE", true}, {901, "CHOOSE A QUB…"}}));
    EXPECT_EQ(choices.tooltip, "Plays Birch · tip, its own QUB. Choose another QUB, or use Maple again.");
}

TEST(RouteChoices, WordTitlesAndHints)
{
    EXPECT_EQ(chooseTitle(1, true), "CHOOSE A QUB FOR HALF-OPEN HI-HATS");
    EXPECT_EQ(chooseTitle(3, true), "CHOOSE A QUB FOR  HI-HATS");
    EXPECT_EQ(dropHint(0, false), "DROP FOR THE FLOOR TOM");
    EXPECT_EQ(rankHint(true, 2, false), "Play the hi-hat and stop to rank these.");
}

TEST(SetChoices, ListOneDrumsSoundsByNameAndMatchEveryWord)
{
    const auto records = std::make_shared<std::vector<lib::IndexRecord>>();
    records->push_back({.path = "/a.qub", .name = "Zinc", .drumType = lib::DrumType::HiHat});
    records->push_back({.path = "/b.qub", .name = "Birch", .drumType = lib::DrumType::Tom});
    records->push_back({.path = "/c.qub", .name = "brass", .drumType = lib::DrumType::HiHat});
    records->back().articulations = {{.id = 3, .name = "Open"}, {.id = 1, .name = "Closed"}};

    const auto choices = buildChoices({records}, true);
    // Brass gives two choices in the order of its articulations, not of their ids. Zinc has none
    // and becomes one choice with sound 0, and Birch is a tom and drops out. Sorting ignores case,
    // or Zinc would stand before brass.
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(std::tie(choices[0].label, choices[0].sound, choices[0].subtitle),
              std::tuple("brass · Open", 3, "2 sounds"));
    EXPECT_EQ(std::tie(choices[2].label, choices[2].sound, choices[2].subtitle), std::tuple("Zinc", 0, ""));
    // Words match in any order and case, and as parts of words: both occur in "brass · Closed",
    // which is choice 1. A filter of spaces alone keeps the whole list.
    EXPECT_EQ(filterChoices(choices, "  closed BRA "), std::vector{1});
    EXPECT_EQ(filterChoices(choices, " ").size(), 3u);
}

TEST(SetChoices, ASetWithoutPreviewClipsCanStillBeAuditioned)
{
    const auto records = std::make_shared<std::vector<lib::IndexRecord>>();
    records->push_back({.path = "/starter.qub", .name = "Starter Toms", .drumType = lib::DrumType::Tom});
    records->push_back({.path = "/clips.qub", .name = "With Clips", .drumType = lib::DrumType::Tom});
    records->back().previewCount = 2;

    const auto choices = buildChoices({records}, false);
    ASSERT_EQ(choices.size(), 2u);
    // No previewCount was set for Starter Toms, which must read as unknown and not as zero clips.
    EXPECT_FALSE(choices[0].previewCountKnown);
    EXPECT_EQ(std::tie(choices[1].previewCountKnown, choices[1].previewCount), std::tuple(true, 2));
}

} // namespace
} // namespace bt6::ui
