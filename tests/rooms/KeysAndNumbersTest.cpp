/*
 * Checks how tokens from sample names become lookup keys, how sets of numbers are judged and
 * split, and how number words are compared. Expected keys are put together by hand from the
 * separators RS, US and GS, so these tests fix the exact key layout. Code that builds a key and
 * code that reads one have to agree on it, which is why changing the layout on one side breaks
 * tests here.
 */
#include "rooms/NumberFamilies.h"
#include "rooms/NumberWords.h"
#include "rooms/TokenKeys.h"

#include <gtest/gtest.h>

namespace bt6::rooms {
namespace {

std::set<std::string> texts(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

TEST(TokenKeys, LeaveOutOneRunOfTokens)
{
    // In the calls below the second and third arguments are the start and end of the run left out,
    // the end not included. The last picks the form: 0 gives an x key with the tokens as they
    // stand, 1 a v key with leading zeros trimmed, so 03 becomes 3.
    const TokenKeys keys = makeTokenKeys(12, tokenizeName("kick oh 03", false));
    EXPECT_EQ(keyWithoutRun(keys, 0, 0, 0), std::string("x12") + RS + "kick" + US + "oh" + US + "03");
    EXPECT_EQ(keyWithoutRun(keys, 1, 2, 1), std::string("v12") + RS + "kick" + US + "3");
    // Leaving out all tokens still keeps the head and its separator.
    EXPECT_EQ(keyWithoutRun(keys, 0, 3, 0), std::string("x12") + RS);
    // The direct way from a token list has to give the same key as the prepared one, or lookups
    // that mix the two would miss.
    EXPECT_EQ(numberKeyWithoutRun(12, tokenizeName("kick oh 03", false), 1, 2), keyWithoutRun(keys, 1, 2, 1));
    const TokenKeys abc = makeTokenKeys(1, tokenizeName("a b c", false));
    // Taking out a middle token leaves one separator between its neighbours, and taking out the
    // last leaves none behind.
    EXPECT_EQ(keyWithoutRun(abc, 1, 2, 0), std::string("x1") + RS + "a" + US + "c");
    EXPECT_EQ(keyWithoutRun(abc, 2, 3, 0), std::string("x1") + RS + "a" + US + "b");
    EXPECT_EQ(findWordRun(tokenizeName("kick room a room a", false), {"room", "a"}), (std::vector<std::size_t>{1, 3}));
    // An empty run of words counts as found once, at the start, rather than nowhere.
    EXPECT_EQ(findWordRun(tokenizeName("kick", false), {}), std::vector<std::size_t>{0});

    PatternTable table;
    EXPECT_EQ(table.intern({}), 0);
    EXPECT_EQ(table.intern({"oh"}), table.intern({"oh"}));
}

TEST(TokenKeys, ReadNumberPatternsIntoWordSets)
{
    // The leading number is the place of the word that takes the values, counted from 0: here the
    // second word, vel#.
    const std::string key = std::string("1") + GS + "kick" + GS + "vel#" + GS;
    const auto sets = patternWordSets(key, {1, 2, 12});
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].words, (Words{"kick", "vel1"}));
    EXPECT_EQ(sets[0].weight, 2u);
    EXPECT_EQ(sets[1].words, (Words{"kick", "vel2"}));
    // Without values there is nothing to put in for the sign, so no set comes out.
    EXPECT_TRUE(patternWordSets(key, {}).empty());
    // This key gives one set of weight 0 even without values; #b leaves the word b, and #2 leaves
    // none.
    const auto plain = patternWordSets(std::string("0") + GS + "#b" + GS + "#2" + GS, {});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].words, Words{"b"});
    EXPECT_EQ(plain[0].weight, 0u);
}

TEST(NumberFamilies, JudgeHowDenseNumbersRun)
{
    EXPECT_TRUE(isDenseNumberRun(texts({"1", "2", "3", "5"})));
    EXPECT_FALSE(isDenseNumberRun(texts({"1", "2", "4", "8"})));
    EXPECT_TRUE(isDenseNumberRun(texts({"7"})));
    // Consecutive numbers are refused here while a lone 7 passes, so a lack of gaps alone does not
    // make a run dense.
    EXPECT_FALSE(isDenseNumberRun(texts({"101", "102", "103"})));
    EXPECT_TRUE(isDenseNumberRun({}));
    // The result is the index of a zero inside the number, and 0 means there is none: the leading
    // zeros of 001 and the trailing zero of 110 do not count.
    EXPECT_EQ(innerZeroPosition(texts({"1001", "1002"})), 1u);
    EXPECT_EQ(innerZeroPosition(texts({"001", "002"})), 0u);
    EXPECT_EQ(innerZeroPosition(texts({"110", "120", "130"})), 0u);
    // The width counts the digits of the rear part: 101 to 203 read as 1 or 2 followed by two
    // digits.
    EXPECT_EQ(numberSplitWidths(texts({"101", "102", "103", "201", "202", "203"})), std::vector<std::uint32_t>{2});
    EXPECT_EQ(numberSplitWidths(texts({"11", "12", "21", "22"})), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(numberSplitWidths(texts({"1", "2", "3"})).empty());
}

TEST(NumberFamilies, SplitGluedNumbersAfterKnownLabels)
{
    const std::map<std::uint64_t, std::set<std::string>> tom1{{1, {"tom1"}}}, tom12{{1, {"tom12"}}};
    // The result is the offset of the cut, tom1 and 02 here, and 0 means no cut.
    EXPECT_EQ(splitAtKnownPrefix(tom1, 1, "tom102"), 4u);
    EXPECT_EQ(splitAtKnownPrefix(tom1, 1, "tom12"), 4u);
    EXPECT_EQ(splitAtKnownPrefix(tom1, 1, "tom123"), 4u);
    // A known label in front is not enough: after tom12 a rest of 3 is refused, while a rest of 0
    // is taken.
    EXPECT_EQ(splitAtKnownPrefix(tom12, 1, "tom123"), 0u);
    EXPECT_EQ(splitAtKnownPrefix(tom12, 1, "tom120"), 5u);
    // Labels count only under the id asked for, and nothing is stored under 2.
    EXPECT_EQ(splitAtKnownPrefix(tom1, 2, "tom102"), 0u);

    NumberFamilies families;
    std::vector<std::string> out;
    const std::vector<LabelRecord> records;
    NumberPieceContext context{out, records, 0, 1, 1, families};
    addNumberPiece(context, "oh");
    addNumberPiece(context, "kick");
    addNumberPiece(context, "roomb");
    // The channel word oh adds nothing, and roomb leaves its letter b.
    EXPECT_EQ(out, (std::vector<std::string>{"kick", "b"}));
}

TEST(NumberWords, CompareInOrderAndByReadings)
{
    EXPECT_TRUE(containsInOrder({"snare", "2", "a"}, {"2", "a"}));
    EXPECT_FALSE(containsInOrder({"snare", "2", "a"}, {"a", "2"}));
    // The second argument lists the readings of each word. 1205 can be read as 5 and so agrees;
    // the readings of 1206 hold no 5.
    EXPECT_TRUE(numberWordsAgree({"1205"}, {{"1205", "205", "5", "5", "120", "12", "1"}}, {"5"}));
    EXPECT_FALSE(numberWordsAgree({"1206"}, {{"1206", "206", "6"}}, {"5"}));
    // A reading replaces the digits and the letters before them must match: vel1203 reads as vel3,
    // take1203 does not.
    EXPECT_TRUE(numberWordsAgree({"vel1203"}, {{"3"}}, {"vel3"}));
    EXPECT_FALSE(numberWordsAgree({"take1203"}, {{"3"}}, {"vel3"}));
    const std::string tom = std::string(1, US) + "tom", floortom = std::string(1, US) + "floortom";
    // A word marked with US agrees with one that forms its end. The part "to" also occurs in
    // floortom, but not at the end, and is refused.
    EXPECT_TRUE(numberWordsAgree({floortom}, {{}}, {tom}));
    EXPECT_FALSE(numberWordsAgree({floortom}, {{}}, {std::string(1, US) + "to"}));
    const SplitNumber split = splitNumberWord("take12b");
    EXPECT_TRUE(split.ok);
    EXPECT_EQ(split.pattern, "take#b");
    EXPECT_EQ(split.value, 12);
    // Ten digits are too many to be split off as a number.
    EXPECT_FALSE(splitNumberWord("1234567890").ok);
    EXPECT_EQ(numberPatternKey(1, {"snare", "12"}, "#"), std::string("1") + GS + "snare" + GS + "#" + GS);
    std::vector<Words> lists{{"kick", "1"}, {"kick", "2"}, {"kick", "3"}, {"kick", "4"}, {"snare", "5"}};
    dropCommonWords(lists);
    // A word need not be in every list to be dropped: kick stands in four of the five, while
    // snare, in one, stays.
    EXPECT_EQ(lists[0], Words{"1"});
    EXPECT_EQ(lists[4], (Words{"snare", "5"}));
}

} // namespace
} // namespace bt6::rooms
