#pragma once

#include "rooms/MatchTypes.h"

#include <functional>

// What the room-review panel shows after a match: one row per room sample that the match did not pair for sure,
// the naming patterns that can be accepted with one press, and the text above them. Message thread.
namespace bt6::rooms {

/// One change of a room sample's stored partner; `link` false removes it.
struct PartnerEdit {
    Uid room = 0;
    Uid direct = 0;
    bool link = false;

    bool operator==(const PartnerEdit&) const = default;
};

using NameOf = std::function<std::string(Uid)>;
using DirectsOfGroup = std::function<std::vector<Uid>(std::uint64_t group)>;
using ChannelOf = std::function<std::int32_t(Uid)>;

inline const std::string pairLabel = "PAIR";
inline const std::string pairAndSaveLabel = "PAIR AND SAVE";

struct Review {
    struct Row {
        Uid room = 0;
        std::int32_t channel = 0;
        std::uint64_t group = 1;
        Why why = Why::NoNameFits;
        std::string name;
        std::vector<Uid> candidates; ///< the match's first, then the group's other direct samples
        std::size_t matchedCount = 0;
        Uid choice = 0;
        bool noPartner = false;
        bool chosenByUser = false;
    };

    struct PatternRow {
        std::string key;
        std::int32_t channel = 0;
        std::string prompt;
        std::vector<std::pair<Uid, Uid>> pairs;
    };

    std::vector<Row> rows;
    std::vector<PatternRow> patterns;
    std::string text;
    std::string actionLabel = pairLabel;
    std::string summary;

    void keepChoices(const Review& earlier);
    void refreshText();
    /// Direct 0 clears the row. The caller refreshes the text.
    void choose(std::size_t row, Uid direct);
    void acceptPattern(const NamingPattern& pattern);
    std::vector<PartnerEdit> pairingEdits(const std::map<Uid, Uid>& links, const ChannelOf& channelOf) const;
    std::vector<PartnerEdit> patternEdits(const NamingPattern& pattern, const std::map<Uid, Uid>& links,
                                          const ChannelOf& channelOf) const;
};

/// Rooms whose single fitting candidate no other room wants; held and doubtful rooms never start with a choice.
std::map<Uid, Uid> soleChoices(const MatchResult& result);

Review makeReview(const MatchResult& result, const NameOf& nameOf, const DirectsOfGroup& directsOfGroup,
                  const std::string& actionLabel);

} // namespace bt6::rooms
