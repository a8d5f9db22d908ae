/*
 * Judges how well a sample suits the ride or crash lane and picks a row for a lane. A cymbal's
 * kind is read from words in its record's name, then its file name, then its folders; cymbalRank
 * turns kind and lane into a number where lower is better. Choosing a row and flagging a poor fit
 * both rest on that rank. Other lanes rank everything 0, so they take the first eligible row.
 */
#include "ui/library/feed/CymbalFit.h"

#include "core/Lane.h"
#include "platform/PathText.h"
#include "sources/names/DrumTypeGuess.h"

#include <algorithm>
#include <array>
#include <map>

namespace bt6::ui::library {
namespace {

/// Folders above a file that are asked before giving up.
constexpr int maxFoldersAsked = 8;
// Given to articulation rows on cymbal lanes, below each kind in the rank tables.
constexpr int worstRank = 4;

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words)
{
    return std::ranges::find(words, word) != words.end();
}

constexpr std::array<std::string_view, 2> rideWords{"ride", "rides"};
constexpr std::array<std::string_view, 2> crashWords{"crash", "crashes"};
constexpr std::array<std::string_view, 11> effectWords{"china", "chinas",   "splash",  "splashes", "stack", "stacks",
                                                       "stacker", "stackers", "choke", "chokes",   "choked"};
constexpr std::array<std::string_view, 5> hatWords{"hat", "hats", "hh", "hihat", "hihats"};
/// Words before "bell" that make it something other than a cymbal's bell.
constexpr std::array<std::string_view, 13> otherBells{"cow",    "agogo",  "sleigh", "jingle", "hand",
                                                      "tubular", "temple", "church", "wind",   "tree",
                                                      "door",   "bike",   "bicycle"};

bool namesADrum(std::string_view folderName)
{
    return lib::drumTypeFromCategory(folderName) != lib::DrumType::Unknown ||
           lib::guessDrumType(folderName) != lib::DrumType::Unknown;
}

// Asks folders from the nearest outwards, so the closest one with an answer decides. A folder that
// names a drum without naming a cymbal kind ends the search, because a cymbal word further up
// would then describe a wider collection and not this sample.
CymbalKind kindOfPathFolders(std::string_view path)
{
    std::string folder = fs::parentPath(path);
    for (int asked = 0; asked < maxFoldersAsked && !folder.empty(); ++asked) {
        const auto separator = folder.find_last_of("/\\");
        const std::string folderName = separator == std::string::npos ? folder : folder.substr(separator + 1);
        if (const CymbalKind kind = cymbalKindOfName(folderName); kind != CymbalKind::Unknown)
            return kind;
        if (namesADrum(folderName))
            return CymbalKind::Unknown;
        if (separator == std::string::npos)
            break;
        folder.resize(separator);
    }
    return CymbalKind::Unknown;
}

CymbalKind kindOfRow(const QubEntry& row, const lib::IndexSnapshot& index)
{
    if (row.isArticulationRow)
        return CymbalKind::Unknown;
    const lib::IndexRecord* record = index.find(row.path);
    return record != nullptr && record->drumType == lib::DrumType::Cymbal ? cymbalKindOfRecord(record->name, *record)
                                                                         : CymbalKind::Unknown;
}

bool isCymbalLane(int lane)
{
    return lane == core::Lane::Ride || lane == core::Lane::Crash;
}

} // namespace

// The first ride, crash or effect word decides at once, so the words "crash", "ride" give Crash.
// Hat and bell words are only remembered, as a later word may be more specific: "hat", "ride"
// gives Ride. If nothing decides, a hat beats a bell, and a bell alone counts as a ride.
CymbalKind cymbalKindOfName(std::string_view name)
{
    bool sawHat = false, sawBell = false;
    const auto words = lib::nameWords(name, false);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (isOneOf(word, rideWords))
            return CymbalKind::Ride;
        if (isOneOf(word, crashWords))
            return CymbalKind::Crash;
        if (isOneOf(word, effectWords))
            return CymbalKind::Effect;
        if (isOneOf(word, hatWords))
            sawHat = true;
        // Only the word directly before counts: "cow", "bell" is no cymbal, but "bell" as the
        // first word is.
        if (word == "bell" && (i == 0 || !isOneOf(words[i - 1], otherBells)))
            sawBell = true;
    }
    return sawHat ? CymbalKind::HiHat : sawBell ? CymbalKind::Ride : CymbalKind::Unknown;
}

CymbalKind cymbalKindOfRecord(std::string_view name, const lib::IndexRecord& record)
{
    if (const CymbalKind kind = cymbalKindOfName(name); kind != CymbalKind::Unknown)
        return kind;
    if (record.path.empty())
        return CymbalKind::Unknown;
    if (const CymbalKind kind = cymbalKindOfName(fs::fileStem(record.path)); kind != CymbalKind::Unknown)
        return kind;
    return kindOfPathFolders(record.path);
}

int cymbalRank(int lane, CymbalKind kind, bool unclassified)
{
    if (!isCymbalLane(lane))
        return 0;
    if (unclassified)
        return worstRank;
    // The tables are indexed by the enum's numeric value, so a reordered or extended CymbalKind
    // needs both changed with it. For a ride lane an unknown kind ties with a crash at 1; for a
    // crash lane an effect at 1 beats a ride at 2.
    constexpr int rideRanks[]{1, 0, 1, 2, 3};  // by kind: unknown, ride, crash, effect, hi-hat
    constexpr int crashRanks[]{2, 2, 0, 1, 3};
    const auto k = static_cast<std::size_t>(kind);
    return lane == core::Lane::Ride ? rideRanks[k] : crashRanks[k];
}

std::optional<QubEntry> chooseEntryForLane(const std::vector<QubEntry>& rows, int lane, const lib::IndexSnapshot& index,
                                           const std::set<std::string>& excludedPaths)
{
    // Classified once up front, so that each row costs just a lookup. The keys are views, so the
    // path text behind them must outlive the map. When records share a path, the first one counts.
    std::map<std::string_view, CymbalKind> kindOfPath;
    if (isCymbalLane(lane))
        for (const lib::IndexRecord& record : index.records())
            if (record.drumType == lib::DrumType::Cymbal)
                kindOfPath.try_emplace(record.path, cymbalKindOfRecord(record.name, record));

    const QubEntry* best = nullptr;
    // One past the worst rank, so even an articulation row is chosen when nothing better is
    // eligible.
    int bestRank = worstRank + 1;
    for (const QubEntry& row : rows) {
        if (row.skip || row.path.empty() || excludedPaths.contains(row.path))
            continue;
        int rank = 0;
        if (isCymbalLane(lane)) {
            const auto known = kindOfPath.find(row.path);
            const CymbalKind kind =
                row.isArticulationRow || known == kindOfPath.end() ? CymbalKind::Unknown : known->second;
            rank = cymbalRank(lane, kind, row.isArticulationRow);
        }
        // Strictly less keeps the earliest row among equals, and rank 0 cannot be beaten, so the
        // search ends there.
        if (rank < bestRank) {
            best = &row;
            bestRank = rank;
            if (rank == 0)
                break;
        }
    }
    return best != nullptr ? std::optional(*best) : std::nullopt;
}

bool isPoorCymbalFit(const QubEntry& row, int lane, const lib::IndexSnapshot& index, bool test)
{
    if (!test || !isCymbalLane(lane))
        return false;
    // Anything but the lane's own kind is poor, including a row whose kind is unknown.
    return cymbalRank(lane, kindOfRow(row, index), row.isArticulationRow) > 0;
}

} // namespace bt6::ui::library
