#pragma once

#include "ui/edit/EditViewHooks.h"
#include "ui/library/LibraryView.h"
#include "ui/shell/pages/Page.h"

namespace bt6::ui::edit {
class EditView;
class SamplePane;
} // namespace bt6::ui::edit

namespace bt6::ui::shell {

class ShellEditor;

/// -1 for Up, 1 for Down, 0 for any other key.
int arrowStep(const juce::KeyPress&);

/// The library in the shell. Its models, maps, ranked list and file browser are linked with those of the hit editor's
/// sample pane, so that both show one selection on one lane; it shows what the hit editor's lane holds, and follows the
/// input mode. The hit editor's page must be installed first.
class LibraryPage final : public Page,
                          private edit::EditViewOwner,
                          private library::LibraryModelListener,
                          private library::LibraryPageFrame {
public:
    explicit LibraryPage(ShellEditor&);
    ~LibraryPage() override;

    library::LibraryView& view() override { return libraryView; }
    void setCompact(bool) override;
    void laneSelected(int lane) override;
    void inputModeChanged(params::InputMode) override;
    void shown(ViewId previous) override;
    bool handleShortcut(const juce::KeyPress&) override;

    /// After every sync of the hit editor: what its lane holds, and whether that can be edited.
    void hitEditorChanged();

    library::LibraryView libraryView;

private:
    /// The hit editor's page stays its owner; this page hears of each sync after it.
    void afterSync() override;
    void requestRedetect() override;
    /// The shell's lane follows the lane of every model's rebuild.
    void modelRebuilt(library::LibraryViewModel&) override;

    void askCommunityTerms(std::function<void()> onAgreed) override;
    void showModal(std::unique_ptr<juce::Component>) override;
    void storeModalClosed() override;
    void autoPreviewChanged(bool on) override;
    void heatmapChanged(bool on) override;

    void linkSamplePane();
    void wireShellHooks();
    void forEachModel(const std::function<void(library::LibraryViewModel&)>&);

    ShellEditor& shell;
    edit::EditView* editView = nullptr;
    edit::SamplePane* pane = nullptr;
    edit::EditViewOwner* editPage = nullptr;
    /// Closes the store's card after its click, while the overlay host lives.
    std::function<void()> closeStoreCard;
};

} // namespace bt6::ui::shell
