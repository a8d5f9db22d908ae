#pragma once

#include "rooms/ChannelProfile.h"
#include "rooms/MatchTypes.h"
#include "rooms/NumberFamilies.h"
#include "rooms/TokenKeys.h"

#include <functional>
#include <memory>
#include <unordered_set>

// The working tables of one run of the room matcher. Every stage reads and fills them; nothing outlives the run.
// Sample positions are positions in `MatchInput::samples`.
namespace bt6::rooms {

using Pos = std::int32_t;
using PosSet = std::set<Pos>;
using GroupChannel = std::pair<std::uint64_t, std::int32_t>;

/// How many directs the name stages found for a room.
enum class NameFit { None, One, Several, Disagree };

/// What the name stages decided for one room.
struct Decision {
    Pos direct = -1;
    NameFit state = NameFit::None; ///< `Several` also when a check holds the room
    PosSet candidates;
    std::string directRemoved, roomRemoved;
};

/// One side (0 direct, 1 room) of a channel's word statistics over the whole set.
struct SideWordStats {
    std::map<std::string, int> commonWords; ///< word -> grade 1 or 2
    std::map<std::string, std::uint64_t> channelWordCounts;
    std::uint64_t nameCount = 0;
    std::set<std::string> varyingWords;
    std::unordered_set<std::string> allWords;
};

struct ChannelWordStats {
    SideWordStats sides[2];
};

/// The per-sample token chains of the affix stage (tokens split at digits).
struct AffixTokens {
    Words tokens;
    std::vector<std::uint64_t> prefix, suffix;
};

struct AffixIndex {
    std::unordered_map<std::uint64_t, std::vector<Pos>> prefixes, suffixes;
};

/// A direct pattern table entry of the number stage.
struct DirectPatternEntry {
    std::vector<Pos> samples;
    std::vector<std::int64_t> values; ///< of each of `samples`
    std::unordered_map<std::int64_t, Pos> byValue;
    std::int64_t lowest = 0, highest = 0;
};

using PatternEntries = std::vector<std::pair<std::string, std::int64_t>>;

struct OffsetEntry {
    std::string key;
    Pos direct = -1;
    std::int64_t difference = 0;
};

/// The tables of one bucket (the room samples of one group on one channel) that later stages read again.
struct Bucket {
    std::uint64_t group = 0;
    std::int32_t channel = 0;
    std::vector<Pos> rooms;
    bool gaveUp = false; ///< too many either-way words to read the names

    std::set<std::string> protectedDirect, protectedRoom;
    Words eitherWay;
    const ChannelProfilePair* profile = nullptr;
    const ChannelWordStats* stats = nullptr;

    std::map<std::string, int> repeatGrades;
    Words droppable[2], commonChannel[2];
    std::size_t paddedWidth = 0;
    std::map<std::string, bool> keptCache;
    std::unordered_map<std::string, std::vector<Pos>> looseIndex;
    std::map<Pos, std::string> looseKeys;
};

struct LabelRule {
    std::int32_t directFragment = 0;
    std::int32_t roomFragment = 0;
    std::uint64_t pairCount = 0;
    bool articulation = false;
    bool taken = false;
    std::set<std::uint64_t> groups;
};

struct OpenRoomVerdict {
    Pos patternDirect = -1;
    Pos articulationDirect = -1;
    int pass = 0;
    std::size_t rule = 0;
    PosSet candidates;
};

struct ExtraClaim {
    Uid direct = 0;
    std::int32_t channel = 0;
    Pos room = -1;
};

struct PatternGroupKey {
    std::size_t rule = 0;
    std::int32_t channel = 0;
    int pass = 0;
    auto operator<=>(const PatternGroupKey&) const = default;
};

/// What the group's channels hand to the holding stages: the rooms considered and their name pairs.
struct ChannelPairs {
    std::vector<Pos> members;
    std::map<Pos, Pos> namePairs;
};
using GroupChannelPairs = std::map<std::int32_t, ChannelPairs>;

struct NumberStageLists {
    std::vector<Pos> strict, loose;
};

struct MatchRun {
    explicit MatchRun(const MatchInput& input);

    const MatchInput& input;
    const std::vector<MatchSample>& samples;
    const std::size_t n;
    MatchResult result;

    // Trusted sources and their bookkeeping.
    std::unordered_map<Uid, Pos> uidIndex;
    std::map<std::pair<Uid, std::int32_t>, Pos> taken;
    std::map<Pos, std::vector<std::pair<Pos, PairSource>>> offers;
    std::map<Pos, Why> reasons;
    PosSet settled, held;
    std::vector<Pos> openRooms;
    std::vector<bool> isOpen;

    // Name tables.
    std::vector<Tokens> tokens, splitTokens;
    std::vector<std::string> normalized;
    std::vector<Words> subTokens;
    std::map<std::uint64_t, std::set<std::string>> labelsByGroup;
    std::vector<std::vector<LabelRecord>> labelRecords;
    std::vector<Words> numberPieces;
    std::vector<std::string> numberKey;
    std::vector<std::int64_t> number;
    NumberFamilies families;
    std::vector<std::uint64_t> groups;
    std::vector<std::int32_t> channels;

    std::map<GroupChannel, std::vector<Pos>> buckets;
    std::map<std::uint64_t, std::vector<Pos>> directsOfGroup;
    std::map<GroupChannel, Bucket> bucketTables;

    std::map<Pos, Decision> decisions;
    PosSet flagged, heldByCheck, atypical;
    std::map<Pos, PosSet> recordedAlternatives;
    std::map<Pos, Pos> formerNamePair; ///< rooms held by a check: the direct of the name pair they had

    // Caches of the run.
    ProfileCache profiles;
    std::map<std::int32_t, ChannelWordStats> stats;
    std::map<std::uint64_t, std::set<std::string>> directVaryingByGroup;
    std::vector<std::unique_ptr<AffixTokens>> affix;
    std::unique_ptr<std::unordered_set<std::string>> directVocabulary;
    std::map<GroupChannel, std::unordered_set<std::string>> roomOnly;
    std::map<std::uint64_t, AffixIndex> affixIndexes;
    std::map<Pos, std::vector<Pos>> affixCandidates[2];
    std::unordered_map<std::uint32_t, NumberStageLists> numberStage;

    // The number-pattern tables of each group, and the entries of each room.
    std::map<std::uint64_t, std::map<std::string, DirectPatternEntry>> directWordPatterns, directFreePatterns;
    std::map<Pos, PatternEntries> roomWordPatterns, roomFreePatterns, roomMatchedPatterns;
    std::map<Pos, std::vector<OffsetEntry>> roomOffsets;
    std::map<std::uint64_t, std::set<std::string>> keysByGroup;
    std::map<Pos, std::string> namePatterns, numberSequences;

    // The final stages.
    PatternTable patternTable;
    std::vector<LabelRule> rules[2][4];
    std::map<Pos, OpenRoomVerdict> verdicts;
    std::map<Pos, PosSet> candidateSets; ///< what the pending list ranks first
    std::map<Pos, std::pair<Pos, PairSource>> namePairs;
    std::vector<ExtraClaim> extraClaims;
    std::map<PatternGroupKey, std::vector<std::pair<Pos, Pos>>> patternGroups;
    std::set<GroupChannel> strictBuckets;
    std::map<std::uint64_t, std::unordered_map<std::string, std::uint64_t>> groupWords;

    // The side test of the series stage.
    struct Presence {
        std::uint64_t sampleCount = 0;
        std::unordered_map<std::string, std::uint64_t> presence;
    };
    std::map<std::int32_t, Presence> presenceCache;
    std::vector<std::array<std::uint8_t, 4>> sideTest;
    std::set<std::int32_t> roomChannelsPresent;

    bool isRoom(Pos p) const { return channels[static_cast<std::size_t>(p)] >= 1 && channels[static_cast<std::size_t>(p)] <= 3; }
    bool isDirect(Pos p) const { return channels[static_cast<std::size_t>(p)] == 0; }
    const MatchSample& sample(Pos p) const { return samples[static_cast<std::size_t>(p)]; }
    const Tokens& tokensOf(Pos p) const { return tokens[static_cast<std::size_t>(p)]; }
    NameFit decisionState(Pos room) const;
    const ChannelProfilePair& profileOf(std::int32_t channel);
};

// Small lookups and the offer book.
std::optional<Pos> sampleIndexOf(const std::unordered_map<Uid, Pos>& index, Uid uid);
void bookPair(MatchRun& run, Pos direct, Pos room, PairSource source);
bool sampleOrderBefore(const MatchRun& run, Pos a, Pos b);

// The trusted sources (links, stored partners, held rooms, stored room links).
void takeTrustedSources(MatchRun& run);

// The group checks, the verdicts of the open rooms and the held rooms.
void runGroupChecks(MatchRun& run);
void giveVerdicts(MatchRun& run);
void releaseHeldRooms(MatchRun& run);

// The name tables: tokens, sub-tokens, labels, number keys.
void buildNameTables(MatchRun& run);

// Strict keys.
std::set<std::string> varyingWords(const MatchRun& run, const std::vector<Pos>& samples);
std::string nameKey(const MatchRun& run, const Bucket& bucket, Pos sample, int side, std::uint64_t mask,
                    std::string* removed, int roomMode);
int roomChannelTokenAt(const MatchRun& run, Pos sample, std::size_t position);
unsigned char roomLetterAt(const MatchRun& run, Pos sample, std::size_t position);
bool isUnprotectedWord(const Bucket& bucket, const std::string& word);
bool isSplittableMicWord(const Bucket& bucket, const std::string& word);
void readStrictNames(MatchRun& run, Bucket& bucket);

// Loose keys and word statistics.
const ChannelWordStats& channelWordStats(MatchRun& run, std::int32_t channel);
bool isKeptWord(Bucket& bucket, const std::string& word);
struct LooseOptions {
    bool eitherWayAsTwo = false, dropFillers = false, protectedAsChannel = false;
};
struct LooseFlags {
    bool eitherWay = false, filler = false, protectedChannel = false;
};
std::string looseKey(MatchRun& run, Bucket& bucket, Pos sample, int side, LooseOptions options, LooseFlags* flags);
std::vector<std::string> looseKeyVariants(MatchRun& run, Bucket& bucket, Pos direct);
bool lacksCommonWords(MatchRun& run, const Bucket& bucket, Pos sample, int side);
void prepareLooseTables(MatchRun& run, Bucket& bucket);

// Affix candidates.
const AffixTokens& affixTokens(MatchRun& run, Pos sample);
std::uint64_t affixKey(std::uint64_t count, std::uint64_t chain);
const std::unordered_set<std::string>& roomOnlyWords(MatchRun& run, std::uint64_t group, std::int32_t channel);
const std::unordered_set<std::string>& directVocabularyOf(MatchRun& run);
void affixCandidatesOf(const AffixTokens& room, std::size_t prefix, std::size_t suffix, const AffixIndex& index,
                       const MatchRun& run, std::vector<Pos>& out);
void findAffixCandidates(MatchRun& run, const Bucket& bucket);

// The number stage (number words, their comparison and the number-pattern tables).
void findNumberCandidates(MatchRun& run, Bucket& bucket);

// Checks of a found pair.
struct ReasonFlags {
    std::uint32_t flags = 0;
    std::uint32_t watched = 0xFFFFFFFFu;
    PosSet alternatives;
    template <typename Range>
    void add(std::uint32_t bit, const Range& positions)
    {
        flags |= bit;
        if (watched & bit)
            for (const Pos p : positions)
                alternatives.insert(p);
    }
};
bool numberStageConflict(const MatchRun& run, Pos room, Pos direct, std::uint32_t bits);
bool affixCandidatesAllow(const MatchRun& run, Pos room, Pos direct, std::uint32_t mask);
bool numberRunsConflict(MatchRun& run, Pos room, Pos direct, std::vector<std::uint32_t>* out);
void checkNamePairs(MatchRun& run, Bucket& bucket);

// Naming patterns and number offsets.
const std::string& namePattern(MatchRun& run, Pos sample);
const std::string& numberSequence(MatchRun& run, Pos sample);
bool patternFits(MatchRun& run, std::uint64_t group, std::size_t unmatched, const std::vector<Pos>& matched);
PosSet offsetHolds(MatchRun& run, const GroupChannelPairs& pairs);
std::string ruleKey(std::int32_t channel, const std::string& key);
std::string ruleText(const std::string& ruleKey);

// The holding stages.
PosSet holdByNumberPatterns(MatchRun& run, std::uint64_t group, const GroupChannelPairs& pairs,
                            std::map<Pos, PosSet>& alternatives);
void holdByNumberSeries(MatchRun& run, std::uint64_t group, const GroupChannelPairs& pairs, PosSet& held,
                        std::map<Pos, PosSet>& alternatives);

// Label rules and the final pairing.
bool isUndecidedOpenRoom(MatchRun& run, Pos room);
void findLabelRules(MatchRun& run, int pass, const std::array<bool, 4>& channelFlags);
void collectRuleCandidates(MatchRun& run, int pass);
bool hasUntakenRule(const MatchRun& run, std::int32_t channel);
void resolveNamePairs(MatchRun& run);
void filterPatternGroups(MatchRun& run);
void assembleLists(MatchRun& run);

// The pending rooms and their ranked candidates.
void listPendingRooms(MatchRun& run);

} // namespace bt6::rooms
