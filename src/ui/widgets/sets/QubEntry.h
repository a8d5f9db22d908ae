#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace juce {
class String;
}

namespace bt6::ui::library {

/// One row of the library: a sample set of the index (whole, or one of its articulations), a store offer,
/// a community set, or a file that was picked or dropped. A plain value; the feed fills it, the library's
/// model and panes and the editor's loading read it.
struct QubEntry {
    std::string name;    ///< Shown and searched; an articulation row ends with the articulation in parentheses.
    std::string detail;  ///< The row's second text; a store offer's price follows its first "·".
    std::string summary; ///< The set's facts, joined with " · ", for the detail card.
    int32_t matchPercent = 0; ///< 0..100 in the feed's ranking; -1 when the set is not ranked.
    bool favourite = false;
    bool installed = false;  ///< A store offer that is installed.
    bool purchasing = false; ///< A purchase or download of the offer is under way.
    bool storeOnly = false;  ///< Stands for a store offer rather than a file.
    uint32_t indexByte = 0;  ///< A byte of the index record, carried unchanged.
    int32_t tags = 0;        ///< Filter-chip bits.
    std::string path;        ///< UTF-8; empty for a store offer without a file.
    double mapX = 0.0, mapY = 0.0; ///< On the similarity map, whose centre is (500, 260).
    bool hasMapPoint = false;
    int32_t similarityPercent = -1; ///< 0..100 against the feed's reference sample; -1 when none.
    std::string storeId;            ///< Non-empty for a store offer.
    std::string extraText;          ///< Carried through copies and merges; no view reads it.
    std::string publisher;
    bool previewCountKnown = false;
    int32_t previewCount = 0; ///< With the count known, below 1 means nothing to audition.
    int32_t percent = 0;      ///< Download progress of an offer, 0..100.
    std::optional<int64_t> articulation;
    bool isArticulationRow = false; ///< One articulation of a set; also marks an unclassified row.
    double closeness = -1.0;        ///< Greater is closer; -1 when unranked.
    std::string setName;            ///< As the index holds it, without an articulation suffix.
    std::optional<std::array<uint8_t, 16>> id;
    bool isVersion6 = true; ///< Identity matches need no confirmation.
    std::optional<int64_t> altArticulation; ///< Used when `articulation` is absent.
    bool isCommunity = false;
    std::string communityId;
    std::string communityText;
    bool communityFlag = false;
    std::string previewUrl; ///< Preview clip of a community set or store offer.
    bool skip = false;      ///< Left out by the automatic choice of a set for a lane.

    /// An entry for a file: named after the text between the last backslash and the last dot.
    static QubEntry fromFile(const juce::String& path);

    /// The articulation when it lies in 0..16, else the alternate one under the same rule; -1 when neither.
    int32_t articulationNumber() const;

    /// A store offer that must be bought or installed before it can load.
    bool isUninstalledOffer() const { return storeOnly && !installed; }

    /// Its path is known but the index has counted nothing in it to audition.
    bool isPending() const { return !path.empty() && previewCountKnown && previewCount <= 0; }

    bool operator==(const QubEntry&) const = default;
};

} // namespace bt6::ui::library
