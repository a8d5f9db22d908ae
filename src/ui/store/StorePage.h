#pragma once

#include "ui/store/logic/StorePageModel.h"
#include "ui/widgets/buttons/B6Button.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::store {

/// Where the store page's parts go: the header, the note under it and one rectangle a row (libraries on the list,
/// clips on a library's detail), each with its button at the right.
struct StorePageLayout {
    juce::Rectangle<int> back, close, title, note, description, detailAction;
    std::vector<juce::Rectangle<int>> rows, rowButtons;
};
StorePageLayout layOutStorePage(int width, int height, const logic::StorePageModel& model);

/// The in-app store: a list of the store's libraries (name, size and DOWNLOAD, BUY, the percent or INSTALLED) and
/// the detail of one with its preview clips, "Back to all libraries" and "Close store". It reaches the store only
/// through its hooks. Message thread.
class StorePage final : public juce::Component {
public:
    struct Hooks {
        std::function<void()> onClose;
        std::function<void(const std::string& text)> openUrl;
        std::function<void(const std::string& id)> download;
        std::function<void(const std::string& id)> cancelDownload;
        std::function<void(const std::string& clipAddress)> playPreview;
        std::function<void()> stopPreview;
        std::function<void(const std::string& id)> fetchDetail;
        std::function<void()> refreshCatalog;
        std::function<void(logic::StorePageModel&)> syncModel;
        bool loadOnOpen = true; ///< The page syncs its model and refreshes the catalog when it first shows.
    };

    static constexpr int rowHeight = 52, margin = 40, headerHeight = 40;

    explicit StorePage(Hooks hooks);

    /// The first load, when `loadOnOpen` asks for one: the model is synced and the catalog refreshed.
    void firstLoad();

    /// Follows the model: the back and close buttons, the rows' buttons, the layout and the paint.
    void refresh();

    /// Marks the clip that the audition plays. Repaints on a change.
    void updatePreviewMark(const std::string& playingAddress, bool playing);

    /// The note under the title, such as a preview that was not heard.
    void setStatusText(const std::string& text);

    logic::StorePageModel& model() noexcept { return state; }
    Hooks& hooks() noexcept { return calls; }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent&) override;

    widgets::B6Button backButton{"Back to all libraries"};
    widgets::B6Button closeButton{"Close store"};
    /// One for each shown row: the library's action on the list, a clip's PLAY or STOP on the detail.
    std::vector<std::unique_ptr<widgets::B6Button>> rowButtons;
    widgets::B6Button detailButton{"DOWNLOAD", widgets::B6Button::Variant::Primary};

private:
    void rebuildButtons();
    void act(const logic::StoreRow& row);
    void openDetail(const std::string& id);
    void back();
    void toggleClip(const std::string& address);

    Hooks calls;
    logic::StorePageModel state;
};

} // namespace bt6::ui::store
