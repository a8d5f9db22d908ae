#pragma once

#include "library/settings/UiSettings.h"
#include "ui/library/banner/IncludedLibraryBanner.h"
#include "ui/library/browse/FileBrowserPane.h"
#include "ui/library/detail/DetailCard.h"
#include "ui/library/header/LoadedSampleLine.h"
#include "ui/library/header/StemChips.h"
#include "ui/library/map/MapPane.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/library/page/CommunitySide.h"
#include "ui/library/page/LibraryPageFrame.h"
#include "ui/library/page/SetEditorLauncher.h"
#include "ui/library/ranked/RankedPane.h"
#include "ui/library/search/SearchTagRow.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/services/B6VizService.h"

namespace bt6::ui::library {

/// The library page: finds a sample set for the current lane and loads it, on the similarity map beside the ranked
/// list ("map", shown as MATCH), in the file browser beside the folder's map ("browser"), or in the community. It holds
/// no library data: it wires its panes to its two models and the models to its hooks, which the shell and the editor
/// fill. Message thread.
class LibraryView : public juce::Component, private LibraryModelListener {
public:
    // Filled by the shell and the editor after construction. Any may be empty. EDIT QUB and NEW QUB show only
    // once `setEditor` is set, the store chip once `openStorePage` or `makeStoreModal` is, from the next layout.
    std::function<void(bool on)> onMapCommunityChanged;
    std::function<void(int version)> onTermsAgreed;
    std::function<void()> onImportBannerAction;
    std::function<void()> onLiveNoteView;
    std::function<void()> onLiveNoteDismiss;
    std::function<void()> importSamples;
    std::function<void(float level)> setPreviewLevel;
    std::function<void()> refreshStore;
    std::function<void()> openStorePage;

    /// Makes the store's detail card over the model; it calls the first function when it closes and the second
    /// with its preview level. Without it the store's detail does not open.
    std::function<std::unique_ptr<juce::Component>(LibraryViewModel&, std::function<void()> closed,
                                                   std::function<void(float)> previewLevel)>
        makeStoreModal;
    /// Outlives the view.
    SetEditorLauncher* setEditor = nullptr;
    /// The shell's page, which outlives the view. Without it the community's terms are never asked (so its map dots
    /// stay off) and the store's detail does not open.
    LibraryPageFrame* frame = nullptr;

    LibraryView(shell::ViewState&, viz::B6VizService&);
    ~LibraryView() override;

    /// Brings every part up to date with the models.
    void syncFromModel();

    /// Installs the community's views. Until then the page offers no community.
    void setCommunitySide(std::unique_ptr<CommunitySide>);
    void setCommunityAvailable(bool);
    void setCommunityMode(bool on);
    void syncCommunityTerms();
    /// Stores the community terms as agreed, saves the settings at once and tells `onTermsAgreed`.
    void agreeCommunityTerms();
    bool communityActive() const;
    bool communityTermsAgreed() const;
    bool isCommunityAvailable() const noexcept { return communityAvailable; }
    /// Null until `setCommunitySide`.
    CommunitySide* communitySide() const noexcept { return community.get(); }

    /// "community" while that is asked for, else the model's mode, "map" when empty.
    std::string modeName() const;

    /// The loaded line's facts; the page lays itself out again when they changed.
    void setLoadedSample(const LoadedSampleLine::Content&);
    void setEditQubEnabled(bool);
    void setStemChipsShown(bool);
    void setCompactHeader(bool);

    /// The first entry of the model's current lane list that stands for a store offer opens in the store's card.
    void showStoreModal();

    void paint(juce::Graphics&) override;
    void resized() override;

    shell::ViewState& viewState;
    viz::B6VizService& viz;
    LibraryViewModel matchModel;
    LibraryViewModel browseModel;
    StemChips stemChips;
    LoadedSampleLine loadedLine;
    SearchTagRow searchRow;
    std::unique_ptr<SpeakerToggle> autoPreview;
    widgets::B6Button editQubButton{"EDIT QUB", widgets::B6Button::Variant::Raised};
    widgets::B6Button newQubButton{"NEW QUB", widgets::B6Button::Variant::Raised};
    IncludedLibraryBanner includedBanner;
    IncludedLibraryBanner importBanner;
    MapPane matchMap{matchModel};
    MapPane browseMap{browseModel};
    std::unique_ptr<widgets::B6SegmentGroup> categoryRadio;
    RankedPane rankedList{matchModel};
    DetailCard detailCard{matchModel};
    FileBrowserPane fileBrowser;

private:
    void addParts();
    void setUpMaps();
    void setUpControls();
    void wireSearchRow();
    void wireMaps();
    void wireFileBrowser();
    void wireModels();
    void wireCommunity();

    void modelChanged(LibraryViewModel&) override;
    void modeChanged(LibraryViewModel&, const std::string& mode) override;
    void chipMaskChanged(LibraryViewModel&, int chipGroup, int mask) override;
    void storeRowOpened(LibraryViewModel&) override;
    void saveChipMask(int chipGroup, int mask);
    void restoreChipMasks();
    void restoreMode();

    LibraryViewModel& currentModel() { return matchModel.shared.mode == "browser" ? browseModel : matchModel; }
    void setModeFromView(const std::string& mode);
    void applyModeVisibility();
    void syncFileBrowser();
    void setMapCommunity(bool on);
    void onBrowseMapPick(const QubEntry&);
    void previewBrowserFile(const juce::File&, logic::ListPreviewGesture);
    bool fullPage() const;

    std::unique_ptr<CommunitySide> community;
    bool communityAvailable = false;
    bool communityPending = false;
    bool termsAgreedSeen = false;
    bool modeChangeByView = false;
    bool stemChipsShown = true;
    widgets::B6HoverName hoverName;
    bool compactHeader = false;
    bool communityPaneWasShown = false;
    bool termsCardWasShown = false;
};

} // namespace bt6::ui::library
