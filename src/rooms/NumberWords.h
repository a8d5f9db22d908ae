#pragma once

#include "rooms/MatchRun.h"

// The numbers and distinguishing words of names, read the way that the set's naming makes most likely, and how a
// room's number words are compared with a direct sample's.
namespace bt6::rooms {

constexpr char placeholderWord = RS; ///< a direct's number token that gave no plain word but has readings

struct NumberSegment {
    std::string before;
    std::string number;
    std::size_t position = 0;
    std::size_t end = 0; ///< past the digit run
};

std::vector<NumberSegment> numberSegments(std::string_view text);
std::size_t commonPrefixLength(std::string_view a, std::string_view b);
bool numberTextLess(std::string_view a, std::string_view b);
std::string firstNumber(std::string_view text);
std::string textBeforeDigits(std::string_view text);
inline bool isLetterWord(const std::string& word) { return !word.empty() && word[0] == US; }
bool containsInOrder(const Words& direct, const Words& room);
bool numberWordsAgree(const Words& direct, const std::vector<Words>& readings, const Words& room);
std::string layerWordKey(const std::string& word);
struct SplitNumber {
    bool ok = false;
    std::string pattern;
    std::int64_t value = 0;
};
SplitNumber splitNumberWord(const std::string& word);
std::string numberPatternKey(std::size_t position, const Words& list, const std::string& pattern);
void dropCommonWords(std::vector<Words>& lists);
Words plainNumberWords(const Words& words);
bool hasCopyWord(const Words& words);

/// The tables that the number stage builds for one group and channel.
class NumberWordTables {
public:
    NumberWordTables(MatchRun& run, const Bucket& bucket);

    /// Direct samples are read with their readings, rooms with the vocabularies; `mode` is the retry's second pass.
    Words numberWords(Pos sample, std::vector<Words>* readings, bool mode) const;
    Words wordsWithoutChannelWords(Pos sample) const;
    bool numberWordsDistinguish(Pos room, const Words& words) const;
    bool isCompatibleDirect(Pos room, Pos direct, const Words& roomWords, bool skip) const;
    bool isNewNumberWord(const std::string& word) const;

    void indexDirects();
    void lookUpRoom(Pos room);
    void fileNumberPatterns();

private:
    Words pass(Pos sample, std::vector<Words>* readings, bool retry, bool mode) const;
    Words numberReadings(const std::string& token) const;
    bool numberBelongsToChannelWord(Pos sample, const std::string& word, std::size_t token, std::size_t from,
                                    std::size_t to, bool retry) const;
    bool letterWordCounts(Pos sample, const std::string& word) const;
    std::map<std::uint64_t, std::size_t> varyingTokenPrefixes(const std::vector<Pos>& samples) const;
    void lookUp(Pos room, const Words& list, bool reading, std::uint32_t key);

    MatchRun& run;
    const Bucket& bucket;
    const std::vector<Pos>& directs;
    const std::unordered_set<std::string>& vocabulary;
    const std::unordered_set<std::string>& roomOnlySet;

    std::map<std::uint64_t, std::size_t> directPrefixes, roomPrefixes;
    std::map<std::string, std::string> commonPrefixes;
    std::map<std::size_t, std::string> knownPrefixes;
    std::map<std::string, std::uint64_t> directTokenCounts;
    std::set<std::string> standalone;
    std::map<std::string, std::vector<std::uint64_t>> letterCounts;
    std::set<std::string> protectedForms;

    std::map<Pos, Words> directWords;
    std::map<Pos, std::vector<Words>> directReadings;
    std::unordered_map<std::string, std::vector<Pos>> exactIndex, readingIndex, layerIndex;
};

} // namespace bt6::rooms
