/*
 * Follows the link between a room sample and its direct sample from the user's choice to the saved
 * file. The model's roomLinks map holds the choices, from room uid to direct uid, and saving
 * writes them into the entries of both samples. Choices reach the map by a direct call, through a
 * review with one row for each unresolved room, or by accepting a naming pattern. A direct sample
 * has one place for the room layer used here, so giving it a new room means releasing the old one.
 */
#include "drums/Sets.h"
#include "format/Qub6File.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "ui/qubedit/logic/MatcherRoomMatching.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/qubedit/logic/RoomReviewing.h"

#include <gmock/gmock.h>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;

namespace {

/// Two direct takes, uids 1 and 3, each paired with its room sample, uids 2 and 4.
struct PairingRooms : testing::Test {
    std::string path =
        drums::writeSet(test::scratchPath("Paired.qub"), drums::SetRecipe{.bands = 1, .takes = 2, .withRoom = true});
    // Declared before the view, which keeps a pointer to it, so that it is destroyed after the
    // view.
    MatcherRoomMatching matcher;
    QubEditViewModel view;

    void SetUp() override
    {
        ASSERT_TRUE(view.openFile(path, standardReadLimits()));
        view.roomMatching = &matcher;
    }

    // Saves over the opened file and reads it back through a separate open, so the tests see what
    // was written and not what the model holds. Each call is a real save and thus part of the
    // scenario.
    std::map<std::uint64_t, fmt::SmplEntry> savedEntries()
    {
        EXPECT_TRUE(view.saveToPath(path));
        std::map<std::uint64_t, fmt::SmplEntry> entries;
        const auto file = test::valueOf(fmt::Qub6File::open(path));
        for (const fmt::SmplEntry& entry : file.model().samples)
            entries[entry.uid] = entry;
        return entries;
    }

    // Reverts the last command without touching the history. The step stays in the undo list, so a
    // second call would revert the same command again.
    void undoLast()
    {
        const auto& steps = view.model.history.undoList();
        ASSERT_FALSE(steps.empty());
        steps.back().command->revert(view.model);
    }
};

std::uint64_t roomSlotOf(const fmt::SmplEntry& direct)
{
    // Gives the uid of the first room partner, with 0 for a direct sample that has none.
    return direct.roomPartners().value_or(fmt::RoomPartners{})[0];
}

} // namespace

TEST_F(PairingRooms, APairingIsWrittenOnBothSamplesAndTakesTheSlotFromItsHolder)
{
    auto before = savedEntries();
    // A room entry names its direct sample in unsigned21, while the direct entry names the room in
    // its partner slot. The file starts with 2 on 1 and 4 on 3.
    ASSERT_EQ(before[2].unsigned21, 1u);
    ASSERT_EQ(roomSlotOf(before[3]), 4u);

    // Moving room 2 to direct 3 touches four entries: 2 and 3 now name each other, 1 loses its
    // room, and 4 loses its direct sample.
    ASSERT_TRUE(view.model.pairRoomSample(2, 3));
    EXPECT_STREQ(view.model.history.undoList().back().command->name(), "Pair room samples");
    // False means that nothing changed, whether the pairing already stood or the direct sample
    // does not exist.
    EXPECT_FALSE(view.model.pairRoomSample(2, 3)) << "already so";
    EXPECT_FALSE(view.model.pairRoomSample(2, 99)) << "no such direct sample";

    auto after = savedEntries();
    EXPECT_EQ(after[2].unsigned21, 3u);
    EXPECT_EQ(roomSlotOf(after[3]), 2u);
    EXPECT_EQ(roomSlotOf(after[1]), 0u) << "its old direct sample lets go of it";
    EXPECT_FALSE(after[4].unsigned21) << "the slot's former holder is unlinked";

    undoLast();
    EXPECT_TRUE(view.model.roomLinks.empty());
}

TEST_F(PairingRooms, ARoomLeftWithoutAPartnerStaysUnlinked)
{
    // A direct uid of 0 records that the room is to have no partner. That differs from having no
    // choice at all, where saving may link the pair by name.
    ASSERT_TRUE(view.model.pairRoomSample(4, 0));
    auto saved = savedEntries();
    EXPECT_FALSE(saved[4].unsigned21);
    EXPECT_EQ(roomSlotOf(saved[3]), 0u);
    EXPECT_EQ(saved[2].unsigned21, 1u) << "the other pair stands";

    saved = savedEntries();
    EXPECT_FALSE(saved[4].unsigned21) << "a second save does not link it by name again";
}

TEST_F(PairingRooms, ARoomWhoseNameFitsNoDirectIsReviewedAndPairedByTheUsersChoice)
{
    // Goes into layer 1, the room layer, under a name that no direct sample shares, so the match
    // cannot place it.
    const std::uint64_t mystery = view.addSampleFromPcm("Mystery", std::vector<float>(480, 0.25f), 1, 44100, 0.25, 1, 0, {});
    ASSERT_NE(mystery, 0u);
    rooms::Review review = buildReview(view);
    const auto row = std::ranges::find(review.rows, mystery, &rooms::Review::Row::room);
    ASSERT_NE(row, review.rows.end());
    EXPECT_EQ(row->name, "Mystery");
    ASSERT_FALSE(row->candidates.empty());
    // A row that was listed but not decided changes nothing; the result counts the pairings made.
    EXPECT_EQ(applyReview(view.model, review), 0) << "nothing chosen yet";

    const rooms::Uid direct = row->candidates.front();
    review.choose(static_cast<std::size_t>(row - review.rows.begin()), direct);
    EXPECT_EQ(applyReview(view.model, review), 1);
    EXPECT_EQ(view.model.roomLinks.at(mystery), direct);
    auto saved = savedEntries();
    EXPECT_EQ(saved[mystery].unsigned21, direct);
    EXPECT_EQ(roomSlotOf(saved[direct]), mystery);
}

TEST_F(PairingRooms, ThePairMenuOffersTheGroupsDirectSamplesItsPairFirstAndTheNamesGiveTheNamedOne)
{
    EXPECT_TRUE(pairMenuChoices(view, 1).candidates.empty()) << "a direct sample has no pair menu";
    EXPECT_TRUE(pairMenuChoices(view, 99).candidates.empty());

    // Without a choice by the user, the current partner is the one the names give: 1 for room 2.
    // Direct sample 3 is offered after it.
    PairMenuChoices choices = pairMenuChoices(view, 2);
    EXPECT_THAT(choices.candidates, testing::ElementsAre(1u, 3u));
    EXPECT_EQ(choices.current, 1u);

    ASSERT_TRUE(view.model.pairRoomSample(2, 3));
    choices = pairMenuChoices(view, 2);
    EXPECT_EQ(choices.candidates.front(), 3u) << "the user's pairing first";
    EXPECT_EQ(choices.current, 3u);
    // The lookup by name ignores the user's pairing with 3 and still gives 1. Asked about a direct
    // sample it gives 0.
    EXPECT_EQ(partnerByName(view, 2), 1u) << "set aside, the pairing gives way to the name";
    EXPECT_EQ(partnerByName(view, 1), 0u);
}

TEST_F(PairingRooms, AChosenDirectSampleIsTakenFromTheRoomThatHeldItInOneStep)
{
    // Direct sample 3 is held by an explicit choice, so the review has to remove an entry of the
    // map as well as add one.
    ASSERT_TRUE(view.model.pairRoomSample(4, 3));
    const std::uint64_t mystery =
        view.addSampleFromPcm("Mystery", std::vector<float>(480, 0.25f), 1, 44100, 0.25, 1, 0, {});
    rooms::Review review = buildReview(view);
    const auto row = std::ranges::find(review.rows, mystery, &rooms::Review::Row::room);
    ASSERT_NE(row, review.rows.end());
    review.choose(static_cast<std::size_t>(row - review.rows.begin()), 3);
    // Counted after the setup, whose own steps must not be mistaken for those of the review.
    const std::size_t steps = view.model.history.undoList().size();

    EXPECT_EQ(applyReview(view.model, review), 1);
    EXPECT_EQ(view.model.history.undoList().size(), steps + 1);
    // The whole map is compared, so a leftover entry for room 4 would show, even one with the
    // value 0.
    EXPECT_EQ(view.model.roomLinks, (std::map<std::uint64_t, std::uint64_t>{{mystery, 3}}))
        << "the room that held the direct sample lets go of it";
    EXPECT_EQ(pairMenuChoices(view, mystery).current, 3u) << "the choice plays, not a clash of two rooms";
    EXPECT_FALSE(std::ranges::any_of(buildReview(view).rows, [&](const auto& r) { return r.room == mystery; }));

    undoLast();
    // Undoing the single step has to bring back the removed link along with taking away the new
    // one.
    EXPECT_EQ(view.model.roomLinks, (std::map<std::uint64_t, std::uint64_t>{{4, 3}}));
    EXPECT_EQ(applyReview(view.model, rooms::Review{}), 0) << "nothing chosen, nothing done";
}

TEST(RoomPattern, AcceptingANamingPatternPairsItsRoomsInOneStep)
{
    QubEditViewModel view;
    view.startNew();
    // A new set has just the direct layer, so the Wet samples need this channel before they can be
    // added.
    ASSERT_TRUE(view.model.addRoomChannel());
    std::map<std::string, std::uint64_t> uids;
    for (const char* word : {"Dry", "Wet"})
        for (int i = 1; i <= 4; ++i) {
            const std::string name = std::string("Snare ") + word + " " + std::to_string(i);
            // Words starting with W go to layer 1, the others to layer 0. The level rises from 0.1
            // to 0.4 with the number, alike for both words.
            uids[name] = view.addSampleFromPcm(name, std::vector<float>(480, 0.1f * i), 1, 44100, 0.1 * i,
                                               word[0] == 'W' ? 1 : 0, 0, {});
            ASSERT_NE(uids[name], 0u) << name;
        }
    const rooms::Review review = buildReview(view);
    ASSERT_EQ(review.patterns.size(), 1u);
    // The key gives the word of the direct names before the arrow and that of the room names after
    // it.
    ASSERT_EQ(review.patterns[0].key, "A:Dry>Wet");
    const std::size_t steps = view.model.history.undoList().size();

    EXPECT_FALSE(applyPattern(view, "A:Damp>Wet")) << "a pattern the match no longer has";
    const auto accepted = applyPattern(view, "A:Dry>Wet");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->pairs.size(), 4u);
    EXPECT_EQ(view.model.history.undoList().size(), steps + 1);
    // Names pair by their number: Snare Wet 3 goes to Snare Dry 3.
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(view.model.roomLinks.at(uids["Snare Wet " + n]), uids["Snare Dry " + n]);
    }
    EXPECT_TRUE(buildReview(view).rows.empty());
}
