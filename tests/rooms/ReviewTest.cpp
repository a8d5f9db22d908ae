/*
 * Checks the step between the matcher and the user: the sentences shown, the rows and choices of a
 * review, and the match input read from a model or from the editor. The review tests share one
 * hand-made result, which reviewOf turns into rows that start on a direct sample or on none.
 * Choices then change those rows, and pairingEdits or patternEdits turn the outcome into a list of
 * partner changes. The last two tests cover the way in, where channels, groups, stored partners
 * and links are collected for the matcher.
 */
#include "RoomSets.h"
#include "rooms/MatchInputs.h"
#include "rooms/Review.h"
#include "rooms/ReviewWording.h"

#include <gtest/gtest.h>

namespace bt6::rooms {
namespace {

TEST(ReviewWording, GuidesTheUserByTheCountsOfRows)
{
    struct Case {
        std::uint64_t a, b, c, d;
        const char* label;
        const char* text;
    };
    // In {4, 1, 1, 1}, the rows with no partner, with a name match and with a picked sample add up
    // to 3, so 4 - 3 = 1 is left as "the other one". In {2, 5, 5, 5}, the counts exceed the 2
    // rows. The text then speaks of 2 rows without a partner and has none left for the other
    // sentences.
    const Case cases[] = {
        {1, 1, 0, 0, "PAIR", " It starts on the direct sample whose name matches it. Change any that are wrong, then press PAIR."},
        {3, 0, 0, 3, "PAIR AND SAVE",
         " 3 are set to No partner, so they won\u2019t play until each of them has a direct sample or is deleted. Change "
         "any that are wrong, then press PAIR AND SAVE."},
        {4, 1, 1, 1, "PAIR",
         " One is set to No partner, so it won\u2019t play until it has a direct sample or is deleted. 1 starts on the "
         "direct sample whose name matches it. 1 shows the direct sample you picked. Choose a direct sample for the "
         "other one. Change any that are wrong, then press PAIR."},
        {2, 5, 5, 5, "PAIR",
         " 2 are set to No partner, so they won\u2019t play until each of them has a direct sample or is deleted. Change "
         "any that are wrong, then press PAIR."},
        {2, 0, 0, 0, "PAIR", " Choose a direct sample for each one. Change any that are wrong, then press PAIR."},
    };
    // The four counts are printed next to each other on failure, which identifies the case.
    for (const Case& c : cases)
        EXPECT_EQ(guidanceText(c.a, c.b, c.c, c.d, c.label), c.text) << c.a << c.b << c.c << c.d;
}

TEST(ReviewWording, NamesChannelsReasonsAndPatterns)
{
    // Rooms have the channels 1 to 3, and values on either side of that range read as Direct.
    for (const std::int32_t channel : {0, 4, -1})
        EXPECT_EQ(channelLabel(channel), "Direct");
    EXPECT_EQ(channelLabel(2), "Room B");
    EXPECT_EQ(whyText(Why::NoNameFits), "no direct sample's name fits");
    EXPECT_EQ(whyText(static_cast<Why>(10)), "no direct sample's name fits");
    EXPECT_EQ(whyText(Why::HeldForCheck), "held for you to check, so pick its direct sample");
    NamingPattern pattern;
    // With no labels set, the prompt falls back to general words, and a single pair puts the
    // sentence in the singular.
    pattern.pairs = {{5, 1}};
    EXPECT_EQ(patternPrompt(pattern),
              "1 room sample looks like the direct samples recorded on another mic. Pair it by name?");
    pattern = {.directLabel = "Close", .roomLabel = "OH", .pairs = {{5, 1}, {6, 2}}};
    EXPECT_EQ(patternPrompt(pattern),
              "2 room samples look like the \u201C" "Close\u201D samples recorded on \u201COH\u201D. Pair them by name?");
    MatchResult result;
    EXPECT_EQ(summaryText(result), "0 room samples aren\u2019t paired with a direct sample yet.");
    // The last field marks a note about articulation. Such a note is left out of labelSentences
    // and appears in articulationNotes, and the other kind the reverse, so each text below
    // mentions one channel.
    result.labelNotes = {{1, "Center", "Edge", 2, 0, true}, {2, "Close", "OH", 3, 3, false}};
    EXPECT_EQ(labelSentences(result), "Direct files are labeled \u201C" "Close\u201D, Room B files \u201COH\u201D.");
    EXPECT_EQ(articulationNotes(result),
              "Room A files differ from the direct files only by \u201C" "Edge\u201D and \u201C" "Center\u201D, which "
              "usually name where the drum was hit, so those pairs wait for you to check them.");
}

MatchResult pendingResult()
{
    // Direct 2 is listed twice for room 10 on purpose: the review must merge the repeats into one
    // candidate.
    MatchResult result;
    // Rooms 10 and 11 both fit direct 1 alone; room 12 fits 2 but is held; room 13 fits 3 alone.
    result.pending = {{10, 1, 1, Why::SameDirect, {{1, 1.0, 0, true}, {2, 0.5, 0, false}, {2, 0.5, 0, false}}},
                      {11, 1, 1, Why::SameDirect, {{1, 1.0, 0, true}}},
                      {12, 1, 1, Why::HeldForCheck, {{2, 1.0, 0, true}}},
                      {13, 1, 1, Why::NoNameFits, {{3, 0.8, 0, true}}},
                      {14, 1, 1, Why::NoPartner, {}}};
    result.rebuildIndexes();
    return result;
}

// Names each uid "sample N" and offers directs 4 to 1 in falling order, so a test can see that the
// review sorts them. Some tests pass a temporary result, so a Review must not keep references into
// it.
Review reviewOf(const MatchResult& result)
{
    return makeReview(
        result, [](Uid uid) { return "sample " + std::to_string(uid); },
        [](std::uint64_t) { return std::vector<Uid>{4, 3, 2, 1}; }, pairLabel);
}

TEST(RoomReview, StartsOnlyUncontestedRoomsOnTheirDirectSample)
{
    const MatchResult result = pendingResult();
    // Rooms 10 and 11 compete for direct 1, room 12 is held and room 14 has no candidates, which
    // leaves room 13.
    EXPECT_EQ(soleChoices(result), (std::map<Uid, Uid>{{13, 3}}));
    const Review review = reviewOf(result);
    ASSERT_EQ(review.rows.size(), 5u);
    // The matched directs 1 and 2 come first, each once, and matchedCount marks where they end.
    // The remaining ones follow as 3 and 4, without repeating the first two.
    EXPECT_EQ(review.rows[0].candidates, (std::vector<Uid>{1, 2, 3, 4}));
    EXPECT_EQ(review.rows[0].matchedCount, 2u);
    // A choice of 0 means that nothing is chosen yet.
    EXPECT_EQ(review.rows[0].choice, 0u);
    EXPECT_EQ(review.rows[2].choice, 0u);
    EXPECT_EQ(review.rows[3].choice, 3u);
    EXPECT_TRUE(review.rows[4].noPartner);
    EXPECT_TRUE(review.text.starts_with("5 room samples aren\u2019t paired"));
    EXPECT_NE(review.text.find(" One is set to No partner"), std::string::npos);
}

TEST(RoomReview, OneDirectSampleTakesOneRoomOfAChannel)
{
    Review review = reviewOf(pendingResult());
    // Row 3 had started on direct 3. Giving that sample to row 0 clears row 3 and marks the
    // clearing as the user's own, so that a rebuilt review does not fill it in again.
    review.choose(0, 3);
    EXPECT_EQ(review.rows[3].choice, 0u);
    EXPECT_TRUE(review.rows[3].chosenByUser);
    // There are five rows, so index 99 must be ignored. The edits checked below would show any
    // effect.
    review.choose(99, 1);
    review.refreshText();

    Review next = reviewOf(pendingResult());
    // Leaves out direct 3, the earlier choice of this row, so there is nothing valid to carry
    // over.
    next.rows[0].candidates = {1, 2};
    next.keepChoices(review);
    EXPECT_EQ(next.rows[0].choice, 0u) << "an earlier choice that is no longer a candidate is dropped";
    EXPECT_EQ(next.rows[3].choice, 0u) << "an earlier clearing stays";
    EXPECT_TRUE(next.rows[3].chosenByUser);

    // The map gives the current partner of each room. Room 20 holds direct 3, so it is released
    // before room 10 receives it. Room 21 has no partner and needs no edit, nor do the rows
    // without a choice.
    const auto edits = review.pairingEdits({{20, 3}, {21, 0}}, [](Uid) { return 1; });
    EXPECT_EQ(edits, (std::vector<PartnerEdit>{{20, 0, false}, {10, 3, true}}));
    EXPECT_TRUE(reviewOf(MatchResult{}).pairingEdits({}, [](Uid) { return 1; }).empty());

    NamingPattern pattern{.channel = 1, .pairs = {{11, 3}}};
    // The pattern gives direct 3 to room 11, which takes it away from row 0.
    review.acceptPattern(pattern);
    EXPECT_EQ(review.rows[0].choice, 0u);
    // With room 10 now the current holder of direct 3, its release again comes before the new
    // pair.
    EXPECT_EQ(review.patternEdits(pattern, {{10, 3}}, [](Uid) { return 1; }),
              (std::vector<PartnerEdit>{{10, 0, false}, {11, 3, true}}));
}

TEST(RoomReview, ThePairMenuOffersThePairedDirectSampleFirst)
{
    // Uids run from 1 to 5. "Snare 1" is in group 2, so it is not offered to the room, which is in
    // group 1.
    const MatchInput input =
        test::inputOf({{"Kick 1"}, {"Kick 2"}, {"Kick 3"}, {"Kick 2 Room", 1}, {"Snare 1", 0, 2}});
    const MatchResult result = matchRoomSamples(input);
    EXPECT_EQ(pairMenuCandidates(result, input, 4), (std::vector<Uid>{2, 1, 3}));
    // Uid 1 is a direct sample and 99 does not exist; both get an empty menu.
    EXPECT_TRUE(pairMenuCandidates(result, input, 1).empty());
    EXPECT_TRUE(pairMenuCandidates(result, input, 99).empty());
}

TEST(MatchInputs, ReadChannelsPartnersAndLinksFromAModel)
{
    fmt::Qub6Model model;
    // Layer 3 has the value 4, which is no known channel and gives -1. Sample 4 names layer 9,
    // which is not in the list, and is treated as direct.
    model.mtad.layers = {{1, "Direct", 0}, {2, "Room A", 1}, {3, "Other", 4}};
    model.samples = {{.uid = 1, .name = "Kick"}, {.uid = 2, .layer_id = 2, .articulation_id = 5, .unsigned21 = 1},
                     {.uid = 3, .layer_id = 3}, {.uid = 4, .layer_id = 9, .unsigned21 = 8}};
    model.samples[0].setRoomPartners({2, 0, 0});
    const MatchInput input = inputFromModel(model, layerChannelsOf(model));
    ASSERT_EQ(input.samples.size(), 4u);
    EXPECT_EQ(input.samples[0].channel, 0);
    EXPECT_EQ(input.samples[0].storedPartners, (Partners{2, 0, 0}));
    EXPECT_EQ(input.samples[1].channel, 1);
    EXPECT_EQ(input.samples[1].group, 5u);
    EXPECT_EQ(input.samples[1].storedLink, 1u);
    EXPECT_EQ(input.samples[2].channel, -1);
    EXPECT_EQ(input.samples[3].channel, 0);
    // The link is passed on as stored, although no sample has uid 8.
    EXPECT_EQ(input.samples[3].storedLink, 8u);
}

TEST(MatchInputs, TheEditorDropsPartnersAndLinksThatChangedGroup)
{
    fmt::Qub6Model opened;
    // In the opened model, the three samples share articulation 1, and both rooms link to sample
    // 1.
    opened.mtad.articulations = {{1, "Center"}, {2, "Rim"}};
    opened.samples = {{.uid = 1, .articulation_id = 1}, {.uid = 2, .articulation_id = 1, .unsigned21 = 1},
                      {.uid = 3, .articulation_id = 1, .unsigned21 = 1}};
    EditorSamples editor;
    editor.articulations = {{1, 0}, {2, 1}};
    editor.layerChannels = {0, 1, 2};
    // Sample 3 now has articulation 1 of the editor, which stands for id 2, while its partner
    // stays with id 1. That breaks the tie on both sides: sample 1 loses partner 3, and sample 3
    // loses its link. Sample 2 has not moved and keeps both.
    editor.samples = {{1, "Kick", 0, 0, {2, 3, 0}}, {2, "Kick Room", 0, 1, {}}, {3, "Kick Room B", 1, 2, {}}};
    editor.partners = {{2, 1}};
    const MatchInput input = inputFromEditor(editor, &opened);
    EXPECT_EQ(input.samples[0].storedPartners, (Partners{2, 0, 0}));
    EXPECT_EQ(input.samples[1].storedLink, 1u);
    EXPECT_EQ(input.samples[2].storedLink, 0u);
    EXPECT_EQ(input.samples[2].group, 2u);
    EXPECT_EQ(input.links, editor.partners);
}

} // namespace
} // namespace bt6::rooms
