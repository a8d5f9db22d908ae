#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What the room matcher is given and what it returns. Samples are named by their 64-bit uid throughout.
namespace bt6::rooms {

using Uid = std::uint64_t;
using Partners = std::array<Uid, 3>; ///< One room uid for each of the channels A, B and C; 0 for none.

/// How a pair was found.
enum class PairSource : std::uint8_t {
    Linked = 0,   ///< the user's decision
    Stored = 1,   ///< a direct sample's stored partners
    RoomLink = 2, ///< a room sample's stored link
    SameName = 3, ///< the name keys matched and the normalised names are equal
    NameKey = 5,  ///< the name keys matched but the normalised names differ
    Recording = 6 ///< kept for a comparison of recordings, which the matcher never makes
};

/// Why a room sample stays unpaired or is held.
enum class Why : std::uint8_t {
    NoNameFits = 0,
    SeveralFit = 1,
    SameDirect = 2,
    ChannelTaken = 3,
    ReadingsDisagree = 4,
    NoPartner = 5,
    RecordingMismatch = 6, ///< never given: no recordings are compared
    ArticulationWord = 7,
    PatternFit = 8,
    HeldForCheck = 9
};

/// One row of the matcher's input.
struct MatchSample {
    Uid uid = 0;
    std::string name;
    std::uint64_t group = 1;  ///< rooms pair only with direct samples of their own group
    std::int32_t channel = 0; ///< 0 direct, 1 to 3 a room channel, -1 no role
    Partners storedPartners{}; ///< of a direct sample
    Uid storedLink = 0;        ///< of a room sample: the direct sample that it plays with
    bool open = true;          ///< may be paired anew by its name

    bool operator==(const MatchSample&) const = default;
};

struct MatchInput {
    std::vector<MatchSample> samples; ///< in model order; their positions are the matcher's sample indexes
    std::map<Uid, Uid> links;         ///< room -> direct, the user's decisions; direct 0 is "no partner"
    std::set<Uid> held;               ///< rooms that the user holds for a check

    bool operator==(const MatchInput&) const = default;
};

struct MatchPair {
    Uid room = 0;
    Uid direct = 0;
    std::int32_t channel = 0;
    PairSource source = PairSource::Linked;

    bool operator==(const MatchPair&) const = default;
};

struct Candidate {
    Uid direct = 0;
    double weight = 0.0;
    Uid holder = 0;    ///< the room whose name pair holds this direct sample on the channel
    bool fits = false; ///< the direct sample that the name matching named for the room

    bool operator==(const Candidate&) const = default;
};

struct PendingRoom {
    Uid room = 0;
    std::int32_t channel = 0;
    std::uint64_t group = 1;
    Why why = Why::NoNameFits;
    std::vector<Candidate> candidates;

    bool operator==(const PendingRoom&) const = default;
};

/// How the room names of a channel differ from the direct names.
struct LabelNote {
    std::int32_t channel = 0;
    std::string directLabel;
    std::string roomLabel;
    std::uint64_t firstCount = 0;
    std::uint64_t secondCount = 0;
    bool articulation = false;

    bool operator==(const LabelNote&) const = default;
};

/// A naming scheme that the user can accept as a whole.
struct NamingPattern {
    std::string key; ///< channel letter, ":", direct label, ">", room label
    std::int32_t channel = 0;
    std::string directLabel;
    std::string roomLabel;
    std::vector<std::uint64_t> groups;
    std::vector<std::pair<Uid, Uid>> pairs; ///< (room, direct)

    bool operator==(const NamingPattern&) const = default;
};

/// Owns all its lists; moved or assigned whole. Its indexes hold positions, so they survive a move, but they are
/// stale after a change to `pairs` or `pending` until `rebuildIndexes`.
struct MatchResult {
    std::vector<MatchPair> pairs;
    std::vector<PendingRoom> pending;
    std::vector<LabelNote> labelNotes;
    std::vector<NamingPattern> patterns;
    std::uint64_t roomCount = 0;

    std::unordered_map<Uid, std::vector<std::uint32_t>> pairsByRoom;
    std::unordered_map<Uid, Partners> partnersByDirect;
    std::unordered_map<Uid, std::uint32_t> pendingByRoom;

    void rebuildIndexes();

    std::vector<const MatchPair*> pairsOfRoom(Uid room) const;
    const MatchPair* firstPairOfRoom(Uid room) const;
    Partners roomPartnersOf(Uid direct) const;
    const PendingRoom* pendingOfRoom(Uid room) const;
    std::vector<const LabelNote*> labelNotesOfChannel(std::int32_t channel) const;
};

/// Pairs every room sample with at most one direct sample, from the user's links, the stored partners and the
/// names. A pure function of its input; any thread.
MatchResult matchRoomSamples(const MatchInput& input);

} // namespace bt6::rooms
