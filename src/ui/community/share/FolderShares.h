#pragma once

#include "ui/community/logic/ShareStatusPill.h"
#include "ui/community/share/FolderShareHooks.h"
#include "ui/community/share/FolderShareRun.h"
#include "ui/community/share/ShareDesk.h"
#include "ui/community/share/ShownSheet.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace bt6::ui::community {

/// The share service's side of a folder shared as one collection: opens the folder's run and shows its sheet,
/// learns and saves the user's handle for it, and notes what its members came to while the sheet is not on
/// screen. Answers do nothing once this object or their run is gone. Message thread.
class FolderShares {
public:
    /// Everything given is the service's and outlives this; the run saves itself under `dataFolder`.
    FolderShares(const ShareEnv&, ShareDesk&, ShownSheet&, const std::string& dataFolder, juce::ThreadPool&,
                 const std::atomic<bool>& closing);

    /// The run, saved and carried on across restarts.
    FolderShareRun& runner() noexcept { return *folders; }
    void shareFolder(const std::string& folder);
    /// Shows the folder's sheet when there is a run.
    void showIfAny();
    /// The pill of a run that sends or whose outcome was not seen; none otherwise.
    std::optional<logic::ShareStatusPill> pendingPill() const;
    /// Shows the sheet of a run that sends or whose outcome was not seen; false when there is none.
    bool showPending();
    /// When the layer shows the folder's sheet, marks a finished run seen and has the sheet read it again; false
    /// otherwise.
    bool refreshShown();
    void tick();
    /// Lets the run go, and with it the folder-share lock; a saved run stays for the next service.
    void close();

private:
    using Weak = std::weak_ptr<int>;

    FolderShareRun::Env folderEnv();
    void openFolder(const std::string& folder);
    void showFolder();
    FolderShareHooks folderHooks();
    void learnHandle();
    void saveHandle(const std::string& handle);
    void noteFolder();

    const ShareEnv& env;
    ShareDesk& desk;
    ShownSheet& shown;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::unique_ptr<FolderShareRun> folders; ///< uses the service's pool
};

} // namespace bt6::ui::community
