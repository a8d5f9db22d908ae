#pragma once

#include "store/community/CatalogAnswers.h"
#include "store/community/CommunityStatus.h"
#include "ui/community/logic/CommunityModel.h"
#include "ui/editor/community/CommunityAvailability.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::editor {

/// The process's check of downloaded community sets against the versions the service has: which ids were asked
/// already, the newest version known for each, and its one request in flight, which also serves as the availability
/// probe while that is unknown. Kept for the whole process. Message thread.
class CommunityUpdateRecord {
public:
    static constexpr std::size_t idsPerRequest = core::store::community::mostCatalogIds;

    struct Request {
        std::uint64_t token = 0;
        std::vector<std::string> ids;
    };

    /// The next request, or none: only while the library shows, nothing is in flight, the check is neither
    /// switched off nor paused (a pause ends when the library is shown again) and the probe is not running or off.
    /// A request made while the availability is unknown or unreachable becomes the probe.
    std::optional<Request> plan(const std::vector<std::string>& candidates, bool showing, bool justShown,
                                CommunityAvailability& availability);

    /// Any token; an answer to nothing in flight is dropped. A cancel leaves the ids to be asked again.
    void takeAnswer(std::uint64_t token, const core::store::community::CommunityStatus& status,
                    const core::store::community::CatalogPage& page, CommunityAvailability& availability);

    /// A download of the id finished: it holds the newest version.
    void markChecked(const std::string& id) { checked.insert(id); }

    std::map<std::string, std::uint64_t> newest;
    std::set<std::string> checked;
    std::vector<std::string> requested;
    std::uint64_t tokenCounter = 0;
    std::uint64_t inFlight = 0;
    std::uint64_t probe = 0;
    bool disabled = false;
    bool paused = false;
};

/// The process's one record. Message thread.
CommunityUpdateRecord& communityUpdateRecord();

/// A downloaded set as the update check sees it.
struct InstalledCommunitySet {
    std::string id;
    std::string path;
    std::uint64_t version = 0; ///< of the file's community record; 0 when it has none of this id
};

/// What a library row of a downloaded set shows: the download's percent while it runs, else UPDATE.
struct CommunityLabel {
    enum class Kind : std::uint8_t { progress, update };
    Kind kind = Kind::update;
    int percent = 0; ///< 0..100
    bool operator==(const CommunityLabel&) const = default;
};

/// The labels by the absolute form of each set's path; a later set of the same path wins.
std::map<std::string, CommunityLabel>
updateLabels(const std::vector<InstalledCommunitySet>& sets, const CommunityUpdateRecord& record,
             const std::function<community::logic::DownloadView(const std::string& id)>& downloadView);

/// Empty for an empty path, else its absolute, normalised form.
std::string absolutePathOrEmpty(const std::string& path);

} // namespace bt6::ui::editor
