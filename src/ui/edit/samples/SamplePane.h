#pragma once

#include "library/settings/UiSettings.h"
#include "ui/edit/view/SidePane.h"
#include "ui/library/banner/IncludedLibraryBanner.h"
#include "ui/library/browse/FileBrowserPane.h"
#include "ui/library/map/MapPane.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/library/ranked/RankedPane.h"
#include "ui/library/search/LibSearchBox.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6Chip.h"
#include "ui/widgets/choices/B6SegmentGroup.h"

#include <array>
#include <optional>

namespace bt6::ui::edit {

/// The library corner of the hit editor. For the current lane it shows the sets that sound like the loaded one (MATCH:
/// the similarity map above a ranked list) or a folder (BROWSE: that folder's map above the file browser), with a
/// drum-category radio, a favourites filter, the auto-preview and heatmap toggles, a collapsible map and EDIT QUB. It
/// builds nothing of the library: it binds the library's models and panes to one lane and keeps them consistent with
/// each other and with the settings. Loading and previewing leave through the models' hooks. Message thread.
class SamplePane final : public SidePane, private library::LibraryModelListener {
public:
    /// What a lane holds.
    struct LoadedQub {
        std::string path; ///< Empty for nothing.
        std::optional<std::int64_t> articulation;
        std::array<std::uint8_t, 16> fingerprint{};
        bool hasFingerprint = false;
    };

    /// The "SIMILARITY MAP" switch that opens and closes both maps.
    class MapDisclosure final : public juce::Button {
    public:
        MapDisclosure();
        juce::MouseCursor getMouseCursor() override { return juce::MouseCursor::PointingHandCursor; }
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;

        static constexpr const char* text = "SIMILARITY MAP";
    };

    // Any may be empty.
    std::function<lib::DrumType(const std::string& path)> drumTypeOf;
    std::function<void()> onMapExpandedChanged;
    std::function<void(bool on)> onAutoPreviewChanged;
    std::function<void(bool on)> onHeatmapChanged;
    std::function<void()> onEditQub; ///< EDIT QUB shows, from the next layout, only while this is set.
    std::function<LoadedQub(int lane)> loadedQub;
    std::function<void(int lane)> onLaneShown;

    explicit SamplePane(shell::ViewState&);
    ~SamplePane() override;

    /// Binds the pane and both models to a lane, clamped to 0..5, and selects what the lane holds.
    void setLane(int lane) override;

    /// For the lane that is bound: asks again what it holds and selects it, keeping the models' lane.
    void refreshLoaded(int lane);

    /// Reads both models into the pane's own controls and lays out again.
    void refreshPanes();

    void setLayoutMode(PaneMode) override;
    bool isMapOpen() const override { return mapDisclosure.getToggleState(); }

    /// Follows the stored heatmap setting, after the library page's toggle changed it.
    void syncHeatmap();

    void resized() override;

    shell::ViewState& viewState;

private:
    PaneMode layoutMode = PaneMode::Standard;
    int lane = -1;

public:
    library::LibraryViewModel matchModel;
    library::LibraryViewModel browseModel;
    MapDisclosure mapDisclosure;
    std::unique_ptr<widgets::B6SegmentGroup> tabs;
    std::unique_ptr<widgets::B6Chip> favouritesChip;
    std::unique_ptr<library::SpeakerToggle> autoPreview;
    std::unique_ptr<library::HeatmapToggle> heatmap;
    std::unique_ptr<widgets::B6SegmentGroup> category;
    std::unique_ptr<widgets::B6Button> editQub;
    library::MapPane matchMap{matchModel};
    library::MapPane browseMap{browseModel};
    library::RankedPane rankedList{matchModel};
    library::FileBrowserPane fileBrowser;
    library::LibSearchBox searchBox;
    /// The included library's banner in its stacked form, at the top of the list column while it shows. The editor
    /// answers its hooks as it answers the library page's.
    library::IncludedLibraryBanner includedBanner;

private:
    void setUpControls();
    void setUpPanes();
    void wireControls();
    void wirePanes();
    void wireModels();
    void modelChanged(library::LibraryViewModel&) override;
    void modeChanged(library::LibraryViewModel&, const std::string& mode) override;
    void chipMaskChanged(library::LibraryViewModel&, int chipGroup, int mask) override;
    void selectLoaded(int boundLane, const LoadedQub&);
    void showLoaded(const LoadedQub&);
    void showInBrowser(const std::string& path, std::optional<std::int64_t> articulation);
    void chooseFromBrowser(const juce::File&, library::logic::ListPreviewGesture);
    void pickFromBrowseMap(const library::QubEntry&);
    void updatePaneVisibility();
    std::function<int(int width)> bannerHeightFor() const;
    bool browsing() const { return tabs->selectedIndex() == 1; }
};

} // namespace bt6::ui::edit
