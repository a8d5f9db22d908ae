/*
 * Clicks the buttons of a real DetailCard on a test stage and checks what reaches the model and
 * the set loader. The fixture fills one lane with a single entry, hooks a recording loader into
 * the model and then shows the card. A load click ends up as a line in the recorder, while a
 * favourite click shows in the model's lane list.
 */
#include "ui/library/detail/DetailCard.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

constexpr int snare = 1;

struct Card {
    Card(int width = 320)
    {
        QubEntry entry;
        entry.name = "Brass Piccolo";
        entry.summary = "Snare · 14 samples · 3 dynamics";
        entry.path = "/sets/Brass Piccolo.qub";
        // Filling the lane also leaves the entry selected, as the first test loads it without
        // selecting anything.
        model.setLaneList(snare, {entry});
        model.hooks.sets = &sets;
        stage.show(card, {0, 0, width, 120});
    }

    // Member order matters: the card takes the model in its initialiser, so the model must come
    // first. The model keeps a pointer to sets, which ties both to this one fixture object.
    test::Stage stage{320, 120};
    LibraryViewModel model;
    DetailCard card{model};
    struct Loads final : LibrarySets {
        std::vector<std::string> loaded;
        void loadEntry(int lane, const QubEntry& entry) override
        {
            loaded.push_back(std::to_string(lane) + " " + entry.name);
        }
        bool isSameFile(const std::string&, const std::string&) override { return false; }
        void favouriteToggled(int, int) override {}
    } sets;
    std::vector<std::string>& loaded = sets.loaded;
};

TEST(DetailCard, LoadsAndMarksTheSelectedSet)
{
    Card fixture;
    test::click(test::control(fixture.stage, "Load qub"));
    EXPECT_EQ(fixture.loaded, std::vector<std::string>{"1 Brass Piccolo"});

    test::click(test::control(fixture.stage, "Favorite"));
    EXPECT_TRUE(fixture.model.laneList(snare)[0].favourite);
    test::saveSnapshot(fixture.stage, "library-detail-card");
}

TEST(DetailCard, DoesNothingWithoutASelection)
{
    Card fixture;
    // Clears the selection but leaves the lane list filled, so the test can still check that the
    // entry's favourite mark did not change.
    fixture.model.select("", std::nullopt, false);
    test::click(test::control(fixture.stage, "Load qub"));
    test::click(test::control(fixture.stage, "Favorite"));
    EXPECT_TRUE(fixture.loaded.empty());
    EXPECT_FALSE(fixture.model.laneList(snare)[0].favourite);
}

TEST(DetailCard, KeepsTheFavouriteButtonsWidthOnANarrowCard)
{
    Card fixture(60);
    auto& favourite = test::control(fixture.stage, "Favorite");
    auto& load = test::control(fixture.stage, "Load qub");
    EXPECT_GE(favourite.getWidth(), 34);
    EXPECT_EQ(favourite.getRight(), 60 - 14);
    EXPECT_EQ(favourite.getY(), 120 - 48);
    // The load button gets what the favourite button and 36 px of spacing leave. With a 34 px
    // favourite that is 60 - 34 - 36 = -10, held at 0.
    EXPECT_EQ(load.getWidth(), std::max(60 - favourite.getWidth() - 36, 0));
}

} // namespace
} // namespace bt6::ui::library
