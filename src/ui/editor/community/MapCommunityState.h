#pragma once

#include "library/ranking/Ranking.h"
#include "store/community/CatalogAnswers.h"
#include "store/community/CommunityStatus.h"
#include "ui/editor/community/CommunityAvailability.h"
#include "ui/widgets/sets/QubEntry.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::editor {

/// What the library's similarity map needs from the community: the match sets of the drums of interest and the rows
/// of the matching sets that are not on disk, with one request in flight at a time, and the map rows made of them.
/// One for each editor. Message thread.
class MapCommunityState {
public:
    static constexpr std::size_t idsPerRequest = core::store::community::mostCatalogIds;
    static constexpr std::uint32_t descriptorVersion = 2;

    enum class Load : std::uint8_t { notLoaded = 0, loading = 1, loaded = 2, failed = 3 };

    struct MatchEntry {
        Load state = Load::notLoaded;
        bool stale = false;      ///< fetched again at the next planning; its data stays in use meanwhile
        bool refetching = false; ///< the request in flight replaces loaded data
        std::optional<core::store::community::MatchSet> set;
    };

    struct Interest {
        std::string word; ///< the service's drum word: "kick", "snare", "hh", "tom", "cymbal"
        int lane = 0;
        bool operator==(const Interest&) const = default;
    };

    struct Request {
        enum class Kind : std::uint8_t { matchSet = 0, catalog = 1 };
        Kind kind = Kind::matchSet;
        std::uint64_t token = 0;
        std::string word;             ///< of a match-set request
        std::vector<std::string> ids; ///< of a catalogue request
    };

    /// One matching set of a lane, before it is placed on the map.
    struct Row {
        enum class State : std::uint8_t { ready = 0, waiting = 1, stopped = 2 };
        std::string id;
        int lane = 0;
        std::vector<float> features;
        State state = State::waiting;
        std::optional<core::store::community::QubSummary> row;
    };

    /// The service's drum word of a lane; empty outside 0..5.
    static std::string wordOfLane(int lane);

    /// The community map is switched on and usable. Turning active (with `shown`) marks the data stale.
    void setEnabled(bool on);
    /// The library shows the map with the community.
    void setShown(bool on);

    /// One interest per drum word, the first lane of a word winning. True when the list changed.
    bool setInterests(const std::vector<int>& lanes);
    /// True when the set changed.
    bool setPresentIds(std::set<std::string> ids);

    /// The one request that is due now, already marked as in flight; none unless active, not switched off, idle
    /// and the service is available.
    std::optional<Request> planRequest(CommunityAvailability availability);

    /// Answers whose token is not the request in flight change nothing.
    void takeMatchSetAnswer(std::uint64_t token, const core::store::community::CommunityStatus& status,
                            const core::store::community::MatchSet& set);
    void takeCatalogAnswer(std::uint64_t token, const core::store::community::CommunityStatus& status,
                           const core::store::community::CatalogPage& page);

    std::vector<Row> rowsForLane(int lane) const;
    /// The lane's rows as map rows; placed where the recording's features are known and theirs are all finite.
    std::vector<library::QubEntry> mapRowsForLane(int lane, const lib::Bpsr6* matchTarget) const;

    bool enabled = false;
    bool shown = false;
    bool active = false;
    bool refreshDue = false;
    bool disabled = false;
    bool catalogStopped = false;
    int changeCount = 0;
    std::vector<Interest> interests;
    std::set<std::string> presentIds;
    std::map<std::string, MatchEntry> matchSets;
    std::map<std::string, core::store::community::QubSummary> rows;
    std::set<std::string> absentIds;
    std::uint64_t tokenCounter = 0;
    std::uint64_t inFlight = 0;
    Request::Kind inFlightKind = Request::Kind::matchSet;
    std::string requestedWord;
    std::vector<std::string> requestedIds;

private:
    void updateActive();
};

} // namespace bt6::ui::editor
