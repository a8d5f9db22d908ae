/*
 * Checks the reading of sample names: cutting them into lower-case tokens, taking out microphone
 * words, normalising digits and Latin letters, and telling channel, layer and variation words
 * apart. Most checks pair a name that is read one way with a close neighbour that is read another,
 * so a loosened rule shows up at once.
 */
#include "rooms/NameParsing.h"
#include "rooms/Vocabulary.h"

#include <gtest/gtest.h>

namespace bt6::rooms {
namespace {

// With split set, digits are also cut off from the letters around them.
Words texts(std::string_view name, bool split = false) { return tokenTexts(tokenizeName(name, split)); }

TEST(SampleNames, CutIntoLowerCaseTokens)
{
    // A capital after a small letter starts a token, but a run of capitals stays whole. One
    // extension is dropped, unless the name would be empty without it. The literals with UTF-8
    // bytes are cut in two because a hex escape would otherwise take in the c that follows.
    const std::pair<const char*, Words> cases[] = {
        {"KickRoomA_02.WAV", {"kick", "room", "a", "02"}},
        {"HIHAT open", {"hihat", "open"}},
        {"hiHat", {"hi", "hat"}},
        {"HiHAT", {"hi", "hat"}},
        {".wav", {"wav"}},
        {"kick.wav.wav", {"kick", "wav"}},
        {"x.WAVE", {"x"}},
        {"Becken_Gl\xC3\xB6" "ckchen", {"becken", "gl\xC3\xB6" "ckchen"}},
        {"", {}},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(texts(name), expected) << name;
    EXPECT_EQ(texts("Snare12b", true), (Words{"snare", "12", "b"}));
    EXPECT_EQ(normalizedName("Kick_Room-A 02.wav"), "kick room a 02");
    EXPECT_EQ(normalizedName("KickRoom"), "kick room");
}

TEST(SampleNames, LoseTheirMicWords)
{
    // A letter after a microphone word goes with it, so Room_B vanishes whole. The extension is
    // not cut here and stays as a word, and Close must be a whole word, so Closet survives.
    const std::pair<const char*, const char*> cases[] = {
        {"Snare_Room_B-03.wav", "snare 03 wav"}, {"OH Left", "left"},       {"Kick Close", "kick"},
        {"Closet Kick", "closet kick"},          {"_room kick", "kick"},    {"oh-direct snare", "snare"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(stripMicWords(name), expected) << name;
    // The count takes in the letter or number that belongs to the word, also after a hyphen. For
    // "room 4" and "room.a" it stops after room, and roomd is no microphone word at all.
    EXPECT_EQ(micWord("roomc", 0), 5u);
    EXPECT_EQ(micWord("room-2", 0), 6u);
    EXPECT_EQ(micWord("roomd", 0), std::nullopt);
    EXPECT_EQ(micWord("room 4", 0), 4u);
    EXPECT_EQ(micWord("room.a", 0), 4u);
    // A start beyond the end of the text throws instead of reporting that nothing was found.
    EXPECT_THROW(micWord("oh", 3), std::out_of_range);
}

TEST(SampleNames, NormaliseNumbersAndLetters)
{
    EXPECT_EQ(trimLeadingZeros("007"), "7");
    // One zero has to stay, or the number would become an empty string.
    EXPECT_EQ(trimLeadingZeros("000"), "0");
    EXPECT_EQ(trimLeadingZeros("a01"), "a01");
    EXPECT_EQ(digitShape("kick01"), "kick#2");
    // The shape gives the length of the run of digits, and ten digits are written as 9.
    EXPECT_EQ(digitShape("take1234567890"), "take#9");
    EXPECT_EQ(foldLatinCase("\xC3\x84"), "\xC3\xA4");         // Ä
    // The sign lies among the accented capitals in Unicode, so shifting that whole range by 32
    // would turn it into a division sign.
    EXPECT_EQ(foldLatinCase("\xC3\x97"), "\xC3\x97");         // × stays
    // The small form lies in another block, so the first byte changes too.
    EXPECT_EQ(foldLatinCase("\xC5\xB8"), "\xC3\xBF");         // Ÿ
    EXPECT_EQ(foldLatinCase("\xC5\x81"), "\xC5\x82");         // Ł
    // Ł has an odd code point and Ś an even one, so parity alone does not tell a capital.
    EXPECT_EQ(foldLatinCase("\xC5\x9A"), "\xC5\x9B");         // Ś
}

TEST(NameVocabulary, ReadsChannelWordsAndLabels)
{
    EXPECT_FALSE(isChannelWord("rooms"));
    EXPECT_EQ(dropChannelTokens({"kick", "oh", "l"}), (Words{"kick"}));
    // One follower goes with the channel word: the 2 is taken, and the l after it stays.
    EXPECT_EQ(dropChannelTokens({"kick", "oh", "2", "l"}), (Words{"kick", "l"}));
    EXPECT_EQ(dropChannelTokens({"oh", "oh"}), Words{});
    EXPECT_EQ(dropChannelTokens({"mic", "a12"}), (Words{"a12"}));
    // An empty stem means that the word is not a channel word with a suffix.
    EXPECT_EQ(channelStem("roomd"), "");
    EXPECT_EQ(channelStem("rooma"), "room");
    EXPECT_EQ(channelStem("ohl2"), "ohl");
    EXPECT_EQ(channelStem("mic03"), "mic");
    // After rr come one or two letters; none or three are refused.
    EXPECT_TRUE(isLayerLabel("rrab"));
    EXPECT_FALSE(isLayerLabel("rrabc"));
    EXPECT_FALSE(isLayerLabel("rr"));
    EXPECT_FALSE(isLayerLabel("\xC3\xA9"));
    EXPECT_TRUE(sameLabelKind("vel1", "vel2"));
    // The numbers must have the same count of digits.
    EXPECT_FALSE(sameLabelKind("vel1", "vel10"));
    EXPECT_FALSE(sameLabelKind("vel1", "soft"));
    EXPECT_TRUE(isVariationToken("kr\xC3\xA4" "ftig"));
    // The capital Ä has to be folded before the word is looked up. The literal is cut because f is
    // a hex digit.
    EXPECT_TRUE(isVariationToken("kr\xC3\x84" "ftig"));
    EXPECT_TRUE(isVariationToken("2"));
    EXPECT_FALSE(isVariationToken("kick2"));
    EXPECT_TRUE(isVariationToken("rrx"));
    EXPECT_FALSE(sharesWordOrAbbreviation({"kick"}, {"kik2"}));
    // The abbreviation may stand on either side, as the next check shows.
    EXPECT_TRUE(sharesWordOrAbbreviation({"tom"}, {"t"}));
    EXPECT_TRUE(sharesWordOrAbbreviation({"snr"}, {"snare"}));
}

} // namespace
} // namespace bt6::rooms
