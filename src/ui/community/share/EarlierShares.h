#pragma once

#include "store/FileLedger.h"
#include "ui/community/share/ShareDesk.h"
#include "ui/community/share/ShareSessions.h"
#include "ui/community/share/ShownSheet.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// The flows that act on one earlier share, found by its community id: a new version, the fix of a refused share in
/// the set editor, and the details of a refused or removed one. The file comes from the ledger, or from the user
/// when the ledger no longer knows it. Answers do nothing once this object is gone. Message thread.
class EarlierShares {
public:
    /// Everything given is the service's and outlives this.
    EarlierShares(const ShareEnv&, ShareDesk&, ShareSessions&, ShownSheet&, core::store::FileLedger&,
                  juce::ThreadPool&);

    void shareNewVersion(const std::string& id, const std::string& name);
    void fixShare(const std::string& id, const std::string& name, const std::optional<cs::Refusal>& refusal);
    void showShareDetails(const std::string& id, const std::string& name, cs::ShareState state,
                          const std::optional<cs::Refusal>& refusal);

private:
    using Weak = std::weak_ptr<int>;

    void withSharedFile(const std::string& id, const std::string& name, std::function<void(std::string)> action);
    void openEditorAsked(const std::string& path, const std::string& name, std::vector<std::uint64_t> sampleUids);

    const ShareEnv& env;
    ShareDesk& desk;
    ShareSessions& sessions;
    ShownSheet& shown;
    core::store::FileLedger& ledger;
    juce::ThreadPool& pool;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

} // namespace bt6::ui::community
