/*
 * Checks the wording of the notice shown after a save that left room samples without a partner. It
 * has a short form that lists the names and a detailed form that groups them by reason code; the
 * codes passed along decide between the two. The texts are compared literally, so a change of
 * wording has to be made here too.
 */
#include "ui/qubedit/logic/RoomPairingNotice.h"

#include <gmock/gmock.h>

using namespace bt6::ui::qubedit::logic;

namespace {

// Supplies fixed reason texts, so the expected notices do not depend on a real matcher. Code 6 has
// its own text and other codes share one.
struct Reasons final : RoomMatching {
    RoomPairing link(bt6::fmt::Qub6Model&, const bt6::fmt::Qub6Model*) const override { return {}; }
    std::string reasonText(std::uint8_t reason) const override
    {
        return reason == 6 ? "the recordings don\u2019t match" : "no direct sample's name fits";
    }
};

const std::string closing =
    "A room sample plays with the direct sample whose name is the same apart from the mic label, for example Snare 3 "
    "Direct and Snare 3 Room A.";

} // namespace

TEST(RoomPairingNotice, ShortFormNamesTheSamples)
{
    const Reasons reasons;
    EXPECT_EQ(unpairedRoomNotice({"Kick Room", "Snare Room"}, "", {}, reasons),
              "The qub was saved. These room samples don't play yet because no direct sample has a matching name: "
              "Kick Room, Snare Room. " + closing);
    // Codes that are all 0 explain nothing, and one code for two names cannot be assigned, so both
    // cases fall back to the short form.
    EXPECT_EQ(unpairedRoomNotice({"A", "B"}, "", {0, 0}, reasons),
              unpairedRoomNotice({"A", "B"}, "", {}, reasons));
    EXPECT_EQ(unpairedRoomNotice({"A", "B"}, "", {6}, reasons), unpairedRoomNotice({"A", "B"}, "", {}, reasons));
}

TEST(RoomPairingNotice, DetailedFormGroupsByReasonCode)
{
    const Reasons reasons;
    // One name gives the singular wording, and the reason's first letter is raised because it
    // opens a sentence.
    EXPECT_EQ(unpairedRoomNotice({"Tom Room"}, "", {6}, reasons),
              "The qub was saved. This room sample doesn't play yet. The recordings don\u2019t match: Tom Room. " +
                  closing);
    // B has code 7, A and C have code 6. Groups are ordered by code, so A and C come first in one
    // sentence, and the label note replaces the example in the closing text.
    const std::string text = unpairedRoomNotice({"B", "A", "C"}, "The label Amb is a room label.", {7, 6, 6}, reasons);
    EXPECT_LT(text.find("The recordings"), text.find("Only an articulation word"));
    EXPECT_THAT(text, testing::HasSubstr(": A, C."));
    EXPECT_THAT(text, testing::EndsWith("The label Amb is a room label. A room sample plays with the direct sample "
                                        "whose name is the same apart from that label."));
}

TEST(RoomPairingNotice, SpellsOutAtMostSixNames)
{
    // Of seven names six are spelled out and the last is counted.
    EXPECT_EQ(joinNames({"A", "B", "C", "D", "E", "F", "G"}), "A, B, C, D, E, F and 1 more");
    EXPECT_EQ(joinNames({}), "");
}
