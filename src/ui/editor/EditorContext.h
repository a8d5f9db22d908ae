#pragma once

#include "library/index/IndexRecord.h"
#include "processor/Brontal6AudioProcessor.h"
#include "ui/edit/view/MessageLoad.h"
#include "ui/editor/ViewWiring.h"
#include "ui/editor/frame/EditorNotices.h"
#include "ui/editor/loading/LaneLoading.h"
#include "ui/shell/ShellEditor.h"
#include "ui/widgets/services/FileChoosers.h"
#include "ui/widgets/sets/QubEntry.h"

namespace bt6::core::store {
class StoreHost;
}
namespace bt6::ui::store {
class StoreAudition;
}

namespace bt6::ui::editor {

/// What the parts of one editor share. The undo history, the overlays, the selected lane and the user's settings are
/// the shell's. Message thread.
struct EditorContext {
    /// A hook that reads or changes the processor's state holds this meanwhile.
    [[nodiscard]] juce::ScopedLock lockState() const { return juce::ScopedLock(processor.context().stateLock); }

    template <typename... Arguments>
    void tellViews(void (ViewWiring::*event)(Arguments...), Arguments... arguments) const
    {
        for (const auto& view : views)
            (*view.*event)(arguments...);
    }

    Brontal6AudioProcessor& processor;
    shell::ShellEditor& shell;
    widgets::FileChoosers& choosers;
    const std::vector<std::unique_ptr<ViewWiring>>& views;

    EditorNotices notices{shell, processor.context().extensions.telemetry};
    LaneLoading laneLoading{*this};

    /// Set by the view that shows the lanes.
    DropSurface* dropSurface = nullptr;

    /// The library's index as this editor sees it. Set by the library's wiring; empty before.
    std::function<lib::IndexSnapshot()> librarySnapshot = {};

    /// Tells the library's index of a set file that the editor has written. Set by the library's services.
    std::function<void(const std::string& path)> rescanLibraryFile = {};

    /// The library's lists and map show the set that the current lane now plays from `path`. Set by the library's
    /// wiring.
    std::function<void(const std::string& path)> syncLibraryToLane = {};

    /// Lists the folders of the library page's and the sample pane's file browsers again, after a set file was written
    /// under a new name. Set by the library page's wiring.
    std::function<void()> rescanFileBrowsers = {};

    /// Shares a set file to the community. Set by the share wiring; empty without a community client.
    std::function<void(const std::string& path)> shareSetFile = {};

    /// What the editor's ticks and paints have cost since the last call. Set before any view is wired.
    std::function<edit::logic::MessageLoad()> takeMessageLoad = {};

    /// Moves the play head, in samples. Empty where the host owns the transport. Set before any view is wired.
    std::function<void(std::int64_t position)> seek = {};

    /// The store client and its preview clip player; null while the store has no address. Set by the store's wiring,
    /// which is built after the library page's.
    core::store::StoreHost* storeHost = nullptr;
    store::StoreAudition* storeAudition = nullptr;

    /// Ends first as the editor closes. For completions and posted calls.
    core::Lifetime lifetime = {};
};

} // namespace bt6::ui::editor
