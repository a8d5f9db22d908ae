#pragma once

#include "library/index/IndexRecord.h"
#include "store/community/CommunityHost.h"
#include "ui/community/cards/LiveNote.h"
#include "ui/community/share/SharePresenter.h"
#include "ui/widgets/services/FileChoosers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bt6::ui::community {

namespace cs = core::store::community;

/// What the share service needs of the editor around it.
struct ShareEnv {
    std::function<cs::CommunityHost*()> host;
    SharePresenter* layer = nullptr;
    std::function<void()> askSignIn;
    std::function<void(const std::string& id)> openInCommunity;
    /// The file on the selected lane and the lane's name in capitals.
    std::function<std::pair<std::string, std::string>()> currentLaneSet;
    /// Opens the set editor on the file with those samples marked; `loadFirst` loads it on the lane first.
    std::function<void(const std::string& path, const std::vector<std::uint64_t>& sampleUids, bool loadFirst)>
        openEditor;
    /// Auditions one articulation of the file; no lane changes.
    std::function<void(const std::string& path, std::int32_t articulation)> previewSample;
    std::function<void(const std::string& path)> previewFile;
    std::function<std::optional<lib::IndexRecord>(const std::string& path)> indexRecord;
    std::function<void()> relayoutPane;
    /// Empty: the system's millisecond counter.
    std::function<std::uint64_t()> clock;
    std::function<void()> showMyShares;
    /// Runs the action once the user has agreed to the community terms; empty: such actions never run.
    std::function<void(std::function<void()> action)> showTerms;
    /// The address that disputes reach by mail; empty hides the contact actions.
    std::function<std::string()> supportAddress;
    /// Opens a mailto address; empty: the desktop's handler.
    std::function<void(const std::string& address)> openLink;
    /// Asks for the file of an earlier share that the ledger no longer knows.
    widgets::FileChoosers* choosers = nullptr;
};

/// What the share service's flows ask of the service that owns them. Message thread.
class ShareDesk {
public:
    virtual ~ShareDesk() = default;

    /// Null without a host.
    virtual cs::CommunityHost* host() const = 0;
    /// A host is there and its store account is signed in.
    virtual bool passesGate() const = 0;
    virtual std::uint64_t nowMs() const = 0;
    /// The shown sheet reads its model again and the pane lays itself out.
    virtual void refresh() = 0;
    /// Runs the action once the user has agreed to the community terms, while the service lives.
    virtual void withTerms(std::function<void()> action) = 0;
    /// A share finished while its sheet was not on screen.
    virtual void addNote(LiveNote note) = 0;
};

} // namespace bt6::ui::community
