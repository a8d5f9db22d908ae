/*
 * Generates whole sample sets in different naming styles, matches each one and compares the
 * outcome with the partners known from generation. The builders add the direct samples first and
 * then the rooms, recording for each room the direct name made from the same number or word. The
 * main test turns uids back into names, so that pairs, waiting rooms and the partners on offer can
 * be compared as plain sets and maps. Two smaller tests pin down the wording for overhead rooms
 * and the handling of microphone words that separate direct samples.
 */
#include "RoomSets.h"
#include "rooms/ReviewWording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace bt6::rooms {
namespace {

using test::NamedSample;

/// A generated set and, for each room, the direct sample that it was recorded with. The names pair every room
/// with its partner except the rooms in `waiting`, whose names also fit another direct sample: those wait for
/// the user with their partner on offer. A room with no partner waits with nothing to pair.
struct Scheme {
    const char* label;
    std::vector<NamedSample> samples;
    // Keyed by room name, so the room names within one scheme must be unique.
    std::map<std::string, std::string> partnerOf;
    std::set<std::string> waiting;
};

// Pads to two digits: 3 becomes "03" and 12 stays "12".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Builds count directs on channel 0 and count rooms on the given channel. Both name functions get
// the same i, which is what makes direct(i) the true partner of room(i). A caller whose numbers do
// not line up has to correct partnerOf and waiting afterwards.
Scheme numberedScheme(const char* label, int count, std::int32_t channel,
                      const std::function<std::string(int)>& direct, const std::function<std::string(int)>& room)
{
    Scheme scheme{label, {}, {}};
    for (int i = 1; i <= count; ++i)
        scheme.samples.push_back({direct(i), 0});
    for (int i = 1; i <= count; ++i) {
        scheme.samples.push_back({room(i), channel});
        scheme.partnerOf[room(i)] = direct(i);
    }
    return scheme;
}

// Crosses each word with takes 1 to 3, so three words give 9 directs and 9 rooms on channel 1. The
// microphone word goes between the dynamics word and the take: "Snare leise Room 2" belongs to
// "Snare leise 2".
Scheme dynamicsScheme(const char* label, const std::string& drum, const std::vector<std::string>& words,
                      const std::string& mic)
{
    Scheme scheme{label, {}, {}};
    for (const std::string& word : words)
        for (int take = 1; take <= 3; ++take)
            scheme.samples.push_back({drum + " " + word + " " + std::to_string(take), 0});
    for (const std::string& word : words)
        for (int take = 1; take <= 3; ++take) {
            const std::string room = drum + " " + word + " " + mic + " " + std::to_string(take);
            scheme.samples.push_back({room, 1});
            scheme.partnerOf[room] = drum + " " + word + " " + std::to_string(take);
        }
    return scheme;
}

std::vector<Scheme> schemes()
{
    std::vector<Scheme> all;
    all.push_back(numberedScheme("Kick 01 / Kick OH 01", 12, 1, [](int i) { return "Kick " + two(i); },
                                 [](int i) { return "Kick OH " + two(i); }));
    all.push_back(numberedScheme("Snare_Close_v3 / Snare_Room A_v3", 8, 1,
                                 [](int i) { return "Snare_Close_v" + std::to_string(i); },
                                 [](int i) { return "Snare_Room A_v" + std::to_string(i); }));
    Scheme glued = numberedScheme("KickIn1 / KickInRoom1", 10, 1, [](int i) { return "KickIn" + std::to_string(i); },
                                  [](int i) { return "KickInRoom" + std::to_string(i); });
    glued.waiting = {"KickInRoom1"}; // its glued 1 also begins KickIn10
    all.push_back(glued);
    // The names hold two numbers. The 1 after Tom is the same throughout, so the last number alone
    // tells the takes apart.
    all.push_back(numberedScheme("Tom 1 Direct 3 / Tom 1 Room B 3", 6, 2,
                                 [](int i) { return "Tom 1 Direct " + std::to_string(i); },
                                 [](int i) { return "Tom 1 Room B " + std::to_string(i); }));
    all.push_back(dynamicsScheme("German dynamics", "Snare", {"leise", "mittel", "laut"}, "Room"));
    all.push_back(dynamicsScheme("Japanese dynamics", "Tom", {"yowai", "chuu", "tsuyoi"}, "OH"));
    Scheme offset = numberedScheme("Rooms 13-24 / directs 1-12", 12, 1, [](int i) { return "Snare " + std::to_string(i); },
                                   [](int i) { return "Snare Room " + std::to_string(i + 12); });
    // The builder recorded "Snare Room 13" as the partner of "Snare 1", but nothing in the names
    // shows that shift. Clearing the map makes the test expect no pairs here, and all 12 rooms are
    // listed as waiting instead.
    offset.partnerOf.clear();
    for (int i = 13; i <= 24; ++i)
        offset.waiting.insert("Snare Room " + std::to_string(i));
    all.push_back(offset);
    return all;
}

TEST(NamingSchemes, NoSchemeGetsAWrongPairAndOffsetRoomsWait)
{
    for (const Scheme& scheme : schemes()) {
        const MatchInput input = test::inputOf(scheme.samples);
        const MatchResult result = matchRoomSamples(input);
        // A waiting room keeps its entry in partnerOf, because the candidate check below needs it,
        // but must not count as a pair. The KickIn scheme therefore expects 10 - 1 = 9 pairs.
        std::map<std::string, std::string> expectedPairs = scheme.partnerOf;
        for (const std::string& room : scheme.waiting)
            expectedPairs.erase(room);
        std::map<std::string, std::string> pairs;
        for (const MatchPair& pair : result.pairs)
            pairs[test::nameOf(input, pair.room)] = test::nameOf(input, pair.direct);
        EXPECT_EQ(pairs, expectedPairs) << scheme.label;

        std::set<std::string> waiting;
        for (const PendingRoom& pending : result.pending) {
            // insert returns an iterator to the stored element, and set elements do not move, so
            // this reference stays valid while later rooms are added.
            const std::string& room = *waiting.insert(test::nameOf(input, pending.room)).first;
            // Rooms of the offset scheme have no known partner, so there is no offer to check for
            // them.
            if (!scheme.partnerOf.contains(room))
                continue;
            const std::string& partner = scheme.partnerOf.at(room);
            EXPECT_TRUE(std::ranges::any_of(pending.candidates, [&](const Candidate& candidate) {
                return test::nameOf(input, candidate.direct) == partner;
            })) << scheme.label << ": " << room << " is not offered " << partner;
        }
        EXPECT_EQ(waiting, scheme.waiting) << scheme.label;
        // The room count covers paired and waiting rooms together: 9 + 1 = 10 for KickIn and 0 +
        // 12 for the offset scheme.
        EXPECT_EQ(result.roomCount, expectedPairs.size() + scheme.waiting.size()) << scheme.label;
    }
}

TEST(NamingSchemes, OverheadRoomsPairAndSayHowTheyAreLabeled)
{
    const MatchInput input = test::inputOf({{"Kick 01"}, {"Kick 02"}, {"Kick 03"},
                                            {"Kick OH 01", 1}, {"Kick OH 02", 1}, {"Kick OH 03", 1}});
    const MatchResult result = matchRoomSamples(input);
    ASSERT_EQ(result.pairs.size(), 3u);
    // Directs have uids 1 to 3 and rooms 4 to 6 in the same order, so each partner lies exactly 3
    // below its room.
    for (const MatchPair& pair : result.pairs)
        EXPECT_EQ(pair.room, pair.direct + 3);
    EXPECT_TRUE(result.pending.empty());
    EXPECT_EQ(labelSentences(result), "Room A files add \u201COH\u201D to the direct file\u2019s name.");
}

TEST(NamingSchemes, ChannelWordsThatTellDirectSamplesApartStay)
{
    // In and Out are the sole difference between the two directs. If they were dropped as
    // microphone words, both names would read as Kick and neither room could be told its partner.
    const MatchInput input = test::inputOf({{"Kick In"}, {"Kick Out"}, {"Kick In Room", 1}, {"Kick Out Room", 1}});
    const MatchResult result = matchRoomSamples(input);
    ASSERT_EQ(result.pairs.size(), 2u);
    EXPECT_EQ(result.firstPairOfRoom(test::uidOf(input, "Kick In Room"))->direct, test::uidOf(input, "Kick In"));
    EXPECT_EQ(result.firstPairOfRoom(test::uidOf(input, "Kick Out Room"))->direct, test::uidOf(input, "Kick Out"));
}

} // namespace
} // namespace bt6::rooms
