#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The numbers that stand in one place of otherwise alike names (a family), and how dense they run: a take counter
// that runs 1, 2, 3 means something other than a layer and a take written together as 101, 102, 201.
namespace bt6::rooms {

/// A name piece of letters and then 1 to 9 digits.
struct LabelRecord {
    std::string letters;
    std::string digits;
    std::string context; ///< the letters, "#", GS, then the name's other pieces that are not bare channel words
};

struct NumberKey {
    std::string context;
    std::int32_t channel = 0;
    std::uint64_t group = 0;

    auto operator<=>(const NumberKey& other) const
    {
        if (group != other.group)
            return group <=> other.group;
        if (channel != other.channel)
            return channel <=> other.channel;
        return context.compare(other.context) <=> 0;
    }
    bool operator==(const NumberKey&) const = default;
};

struct NumberRunInfo {
    std::set<std::string> texts;
    std::map<std::string, std::uint32_t> sampleOfText;
    std::vector<std::uint32_t> splitWidths;
    bool dense = false;
    bool analysed = false;
    std::uint64_t zeroPosition = 0;
    std::uint64_t commonPrefix = 0;
    bool halfDense = false;
};

std::uint64_t innerZeroPosition(const std::set<std::string>& texts);
bool isDenseNumberRun(const std::set<std::string>& texts);
std::vector<std::uint32_t> numberSplitWidths(const std::set<std::string>& texts);

/// The families of one matcher run; entries are only added.
class NumberFamilies {
public:
    void add(const NumberKey& key, const std::string& digits, std::uint32_t sample);
    const NumberRunInfo& runInfo(std::uint64_t group, std::int32_t channel, const std::string& context);
    bool denseRunCached(const NumberKey& key);
    /// Whether every text of the smaller family is in the larger one; cached per pair.
    bool familiesNest(const NumberKey& a, const NumberKey& b);

private:
    std::map<NumberKey, std::set<std::string>> textsOf;
    std::map<NumberKey, NumberRunInfo> infos;
    std::map<NumberKey, bool> denseCache;
    std::map<std::pair<NumberKey, NumberKey>, bool> nestCache;
};

/// Where a piece such as "tom102" splits after a label that the group knows ("tom1"); 0 for nowhere.
std::size_t splitAtKnownPrefix(const std::map<std::uint64_t, std::set<std::string>>& labels, std::uint64_t group,
                               std::string_view piece);

/// What a sample's number pieces are built from.
struct NumberPieceContext {
    std::vector<std::string>& out;
    const std::vector<LabelRecord>& records;
    std::uint32_t sample = 0;
    std::int32_t channel = 0;
    std::uint64_t group = 0;
    NumberFamilies& families;
};

void addNumberPiece(NumberPieceContext& context, const std::string& piece);

/// What `numbersConflict` reads of the run.
struct NumberConflictContext {
    const std::vector<std::vector<LabelRecord>>& records;
    NumberFamilies& families;
    const std::vector<std::uint64_t>& groups;
    const std::vector<std::int32_t>& channels;
    const std::vector<std::vector<std::string>>& pieces;
};

/// Whether the numbers of a room and a direct name contradict the pair; may list direct samples that fit better.
bool numbersConflict(NumberConflictContext& context, std::uint32_t room, std::uint32_t direct,
                     std::vector<std::uint32_t>* out);

} // namespace bt6::rooms
