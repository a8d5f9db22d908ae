/*
 * Links room samples to direct samples by name in a small model, checks the wording for the one
 * left over, then links again against a saved copy.
 */
#include "ui/qubedit/logic/MatcherRoomMatching.h"
#include "ui/qubedit/logic/RoomPairingNotice.h"

#include <gtest/gtest.h>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;

TEST(MatcherRoomMatching, LinksRoomSamplesAsASetIsWrittenAndWordsTheRest)
{
    fmt::Qub6Model model;
    model.mtad.layers = {{1, "Direct", 0}, {2, "Room A", 1}};
    // The size is read before the sample is added, which gives uids 1 to 3; the room samples
    // continue with 4 and 5.
    for (const char* name : {"Tom 1", "Tom 2", "Tom 3"})
        model.samples.push_back({.uid = model.samples.size() + 1, .name = name, .layer_id = 1});
    model.samples.push_back({.uid = 4, .name = "Tom 3 Room", .layer_id = 2});
    model.samples.push_back({.uid = 5, .name = "Cowbell Room", .layer_id = 2});

    const MatcherRoomMatching matching;
    const RoomPairing pairing = matching.link(model, nullptr);
    // The link is held at both ends: room sample 4 names direct sample 3, and that sample lists 4
    // in its first partner slot.
    EXPECT_EQ(model.samples[3].unsigned21, 3u);
    EXPECT_EQ(model.samples[2].roomPartners(), (fmt::RoomPartners{4, 0, 0}));
    EXPECT_EQ(pairing.unpaired, std::vector<std::string>{"Cowbell Room"});
    EXPECT_EQ(pairing.note, "Room A files add \u201CRoom\u201D to the direct file\u2019s name.");
    EXPECT_EQ(unpairedRoomNotice(pairing.unpaired, pairing.note, pairing.reasons, matching).find("Cowbell Room") !=
                  std::string::npos,
              true);
    EXPECT_EQ(matching.reasonText(3), "its direct sample already has a room sample on this channel");

    // With the saved model given, the still partnerless cowbell is no longer reported, and linking
    // again changes nothing.
    const fmt::Qub6Model saved = model;
    EXPECT_TRUE(matching.link(model, &saved).unpaired.empty());
    EXPECT_EQ(model, saved);
}
