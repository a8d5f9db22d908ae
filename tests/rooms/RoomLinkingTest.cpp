/*
 * Runs linkPluginRoomSamples on small models and checks that a link is written on both sides: the
 * room's unsigned21 holds the uid of the direct, and the direct's partner triple holds the uid of
 * the room. Set builds the models, and a second model serves as the reference that the linker
 * compares with. Rooms left unlinked come back as names, with their reasons in a parallel list.
 */
#include "rooms/ReviewWording.h"
#include "rooms/RoomLinking.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bt6::rooms {
namespace {

constexpr std::uint64_t directLayer = 1, roomA = 2, roomB = 3;

struct Set {
    fmt::Qub6Model model;

    Set()
    {
        model.mtad.layers = {{directLayer, "Direct", 0}, {roomA, "Room A", 1}, {roomB, "Room B", 2}};
        model.mtad.articulations = {{1, "Center"}};
    }

    // Uids count up from 1 without gaps, which entry relies on to find a sample by its position.
    Uid add(std::optional<std::string> name, std::uint64_t layer)
    {
        const Uid uid = model.samples.size() + 1;
        model.samples.push_back({.uid = uid, .name = std::move(name), .layer_id = layer, .articulation_id = 1});
        return uid;
    }

    // Looks up by position, so the uid given by add still works after a test has changed the uid
    // stored in the entry. Do not hold the reference across add, since the vector may reallocate.
    fmt::SmplEntry& entry(Uid uid) { return model.samples[uid - 1]; }
};

TEST(RoomLinking, LinksANewRoomSampleToItsDirectSample)
{
    Set set;
    set.add("Kick 1", directLayer);
    const Uid kick2 = set.add("Kick 2", directLayer);
    set.add("Kick 3", directLayer);
    const Uid room = set.add("Kick 2 Room", roomA);
    std::vector<Why> whys;
    std::string text;
    EXPECT_TRUE(linkPluginRoomSamples(set.model, fmt::Qub6Model{}, &whys, &text).empty());
    EXPECT_EQ(set.entry(room).unsigned21, kick2);
    EXPECT_EQ(set.entry(kick2).roomPartners(), (fmt::RoomPartners{room, 0, 0}));
    EXPECT_EQ(text, "Room A files add \u201CRoom\u201D to the direct file\u2019s name.");

    // With a reference equal to the model there is nothing new to link. The encoded samples must
    // stay the same byte for byte, and the text left from the first call must be cleared.
    const fmt::Qub6Model reference = set.model;
    EXPECT_TRUE(linkPluginRoomSamples(set.model, reference, &whys, &text).empty());
    EXPECT_EQ(fmt::encodeSmpl(set.model.samples), fmt::encodeSmpl(reference.samples));
    EXPECT_TRUE(whys.empty() && text.empty());
}

TEST(RoomLinking, AStoredTripleKeepsTheSlotsThatItFills)
{
    Set set;
    const Uid kick1 = set.add("Kick 1", directLayer);
    set.add("Kick 2", directLayer);
    set.add("Kick 3", directLayer);
    set.entry(kick1).setRoomPartners({90, 91, 0}); // rooms that were deleted
    // The key was written by the line above, so extras is not empty here. Rewriting the triple
    // must leave a single entry with this key.
    set.entry(kick1).extras.push_back(set.entry(kick1).extras.back()); // and a damaged copy of the key
    const Uid onA = set.add("Kick 1 Room", roomA);
    const Uid onB = set.add("Kick 1 Room", roomB);
    std::vector<Why> whys;
    const auto unlinked = linkPluginRoomSamples(set.model, fmt::Qub6Model{}, &whys, nullptr);
    EXPECT_EQ(set.entry(kick1).roomPartners(), (fmt::RoomPartners{onA, 91, 0}));
    EXPECT_EQ(std::ranges::count(set.entry(kick1).extras, fmt::roomPartnersKey, &fmt::MetaEntry::key), 1);
    EXPECT_EQ(set.entry(onA).unsigned21, kick1);
    EXPECT_FALSE(set.entry(onB).unsigned21.has_value());
    EXPECT_EQ(unlinked, std::vector<std::string>{"Kick 1 Room"});
    EXPECT_EQ(whys, std::vector<Why>{Why::ChannelTaken});
}

TEST(RoomLinking, ReportsUnlinkedRoomsByNameAndReason)
{
    Set set;
    set.add("Snare 1", directLayer);
    set.add("Snare 2", directLayer);
    // A sample without a name is reported as "room sample".
    set.add(std::nullopt, roomA);
    set.add("Snare Room 7", roomA);
    std::vector<Why> whys;
    const auto unlinked = linkPluginRoomSamples(set.model, fmt::Qub6Model{}, &whys, nullptr);
    EXPECT_EQ(unlinked, (std::vector<std::string>{"room sample", "Snare Room 7"}));
    // Ends the test before whys[1] is read if the reasons do not match the two names in number.
    ASSERT_EQ(whys.size(), 2u);
    EXPECT_EQ(whyText(whys[1]), "no direct sample's name fits");

    Set directsOnly;
    directsOnly.add("Snare 1", directLayer);
    EXPECT_TRUE(linkPluginRoomSamples(directsOnly.model, fmt::Qub6Model{}, &whys, nullptr).empty());
}

TEST(RoomLinking, AnEditedDirectSampleReopensTheRoomsOfItsGroup)
{
    Set set;
    const Uid kick = set.add("Kick 1", directLayer);
    const Uid room = set.add("Kick 1 OH", roomA);
    // Taken before any linking, so the room equals its reference entry. The changed direct sample
    // in its group is what brings the room back into matching.
    const fmt::Qub6Model reference = set.model;
    set.entry(kick).uid = 7; // a new sample in place of the old one
    // Both output pointers may be null.
    EXPECT_TRUE(linkPluginRoomSamples(set.model, reference, nullptr, nullptr).empty());
    EXPECT_EQ(set.entry(room).unsigned21, 7u);
    EXPECT_EQ(set.entry(kick).roomPartners(), (fmt::RoomPartners{room, 0, 0}));
}

} // namespace
} // namespace bt6::rooms
