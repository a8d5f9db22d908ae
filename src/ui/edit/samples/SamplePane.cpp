/*
 * Ties two library models, one for matching and one for browsing, to the pane's controls, views
 * and stored settings. Handlers write to a model or a setting, and refreshPanes reads the models
 * back into the tabs, chip, category, search text, maps and layout. A lane change asks loadedQub
 * what the lane holds, moves both models to the lane, then notes that entry and shows its file in
 * the browser if it exists. Construction builds the controls, wires them, and only then restores
 * the stored mode.
 */
#include "ui/edit/samples/SamplePane.h"

#include "ui/edit/samples/SamplePaneLayout.h"
#include "ui/library/map/MapColours.h"
#include "ui/library/page/BrowserFavourites.h"
#include "ui/widgets/displays/NameTips.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::edit {
namespace {

using juce::NullCheckedInvocation;
using library::LibraryViewModel;

// Settings key for whether the maps are open: read once in setUpControls, with true as the
// default, and written on each click of the disclosure.
constexpr const char* mapExpandedKey = "ui.edit.sampleMapExpanded";
constexpr const char* autoPreviewTip = "Play each sample you select while playback is stopped";
constexpr double editQubPadding = 10.0;
// Index of BROWSE among the labels built in setUpControls; if their order changes, this and the
// literal 1 in browsing() must change too.
constexpr int browseTab = 1;

/// Whether the path names a file that exists; an item that cannot be read counts as none.
bool isExistingFile(const std::string& path)
{
    // The tests run left to right, so juce::File is built only from an absolute path, as its
    // constructor expects. A folder gives false.
    return !path.empty() && juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
}

bool isExistingFolder(const std::string& path)
{
    return !path.empty() && juce::File::isAbsolutePath(path) && juce::File(path).isDirectory();
}

} // namespace

SamplePane::MapDisclosure::MapDisclosure() : juce::Button("Sample map disclosure")
{
    setTitle("Similarity map");
    // The onClick handler flips the state itself. Toggling on click as well would flip it twice
    // and leave the maps as they were.
    setClickingTogglesState(false);
}

void SamplePane::MapDisclosure::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour(themeColour(highlighted || down ? ThemeColour::textStrong : ThemeColour::textMuted));
    const float h = static_cast<float>(getHeight()) / 2.0f;
    juce::Path triangle;
    // Points down when open and right when closed; either shape ends by x = 10, clear of the text
    // that starts at 16.
    if (getToggleState())
        triangle.addTriangle(2.0f, h - 3.0f, 10.0f, h - 3.0f, 6.0f, h + 3.0f);
    else
        triangle.addTriangle(3.0f, h - 4.0f, 3.0f, h + 4.0f, 9.0f, h);
    g.fillPath(triangle);
    g.setFont(makeFont(type::caps));
    g.drawText(text, juce::Rectangle(16, 0, std::max(0, getWidth() - 16), getHeight()),
               juce::Justification::centredLeft, true);
}

// setUpControls comes first because the later steps dereference the controls it creates. The
// listeners are added before the stored mode is restored, so modeChanged can bring the tab in line
// with it. The last call sets the visibility even when setMode is skipped.
SamplePane::SamplePane(shell::ViewState& state) : viewState(state)
{
    setNameAndTitle(*this, "Sample pane");
    matchModel.takeBaseSnapshot();
    setUpControls();
    setUpPanes();
    wireControls();
    wirePanes();
    wireModels();
    if (viewState.libraryViewMode() != "map")
        matchModel.setMode(viewState.libraryViewMode());
    updatePaneVisibility();
}

SamplePane::~SamplePane() = default;

void SamplePane::setUpControls()
{
    tabs = std::make_unique<widgets::B6SegmentGroup>(juce::StringArray{"MATCH", "BROWSE"},
                                                     widgets::B6SegmentGroup::Style::Standard, "Sample tabs");
    tabs->setFitToText(true);

    favouritesChip = std::make_unique<widgets::B6Chip>("Favorites");
    favouritesChip->glyph = GlyphKind::heart;
    favouritesChip->shape = widgets::B6Chip::Shape::Rounded;
    setNameAndTitle(*favouritesChip, "Favorites filter");
    favouritesChip->setTooltip("Show favorites only");
    setComponentTag(*favouritesChip, "Favorites");

    autoPreview = std::make_unique<library::SpeakerToggle>("Auto preview", viewState.autoPreview());
    autoPreview->setTooltip(autoPreviewTip);
    heatmap = std::make_unique<library::HeatmapToggle>("Sample heatmap", viewState.mapHeatmap());

    category = std::make_unique<widgets::B6SegmentGroup>(juce::StringArray{"KICK", "SNARE", "TOMS", "CYMBALS"},
                                                         widgets::B6SegmentGroup::Style::Standard, "Sample category");
    category->setFitToText(true);
    // The predicate reads the match map's colour mode, which is why syncHeatmap repaints the
    // category after changing the map.
    library::lightInGroupColors(*category,
                                [this] { return matchMap.colourMode != library::MapPane::ColourMode::Heatmap; });

    editQub = std::make_unique<widgets::B6Button>("EDIT QUB", widgets::B6Button::Variant::Raised);
    editQub->hPad = editQubPadding;
    editQub->setTooltip("View and edit every sample and dynamic group");

    mapDisclosure.setToggleState(viewState.getBoolValue(mapExpandedKey, true), juce::dontSendNotification);

    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&mapDisclosure, tabs.get(), favouritesChip.get(), autoPreview.get(),
                                                 heatmap.get(), category.get(), editQub.get()})
        addAndMakeVisible(child);
}

void SamplePane::setUpPanes()
{
    for (auto* map : {&matchMap, &browseMap}) {
        map->compact = true;
        map->insetBackground = true;
        map->disablePreviews();
        map->syncWithModel();
    }
    setNameAndTitle(matchMap, "Sample map");
    setNameAndTitle(browseMap, "Sample browse map");
    matchMap.setHeatmap(viewState.mapHeatmap());
    // The browse map is put in heatmap mode here and syncHeatmap leaves it alone, so the toggle
    // governs the match map only.
    browseMap.setHeatmap(true);

    setNameAndTitle(rankedList, "Sample ranked");
    rankedList.setEmbedded(true, true);
    rankedList.setTopPad(0);

    setNameAndTitle(fileBrowser, "Sample browser");
    fileBrowser.compact = true;
    fileBrowser.frameless = true;
    const auto primary = viewState.primaryLibraryFolder();
    fileBrowser.setLibraryFolder(juce::String::fromUTF8(primary.c_str()));
    // A stored path that is empty, relative or gone falls back to the primary folder.
    // onFolderChanged is wired later, so navigating here does not write the fallback over the
    // stored path.
    const auto stored = viewState.browsePath();
    fileBrowser.navigateTo(juce::String::fromUTF8((isExistingFolder(stored) ? stored : primary).c_str()), false);

    searchBox.setName("Sample browse search");
    searchBox.setTitle("Search this folder");
    searchBox.setPlaceholder("Search this folder");

    addAndMakeVisible(matchMap);
    addAndMakeVisible(browseMap);
    addChildComponent(rankedList);
    addAndMakeVisible(fileBrowser);
    addAndMakeVisible(searchBox);

    includedBanner.stacked = true;
    addChildComponent(includedBanner);
}

void SamplePane::wireControls()
{
    tabs->onSelect = [this](int index) {
        // MATCH stands for two modes: choosing it keeps "community" if that is current, and
        // otherwise, as when coming from "browser", gives "map".
        matchModel.setMode(index == browseTab                      ? "browser"
                           : matchModel.shared.mode == "community" ? "community"
                                                                   : "map");
    };
    favouritesChip->onClick = [this] {
        // The shared flag decides and the chip follows it, whatever the click did to the chip's
        // own state. refreshPanes hands the flag on to the file browser.
        matchModel.shared.filters.favouritesOnly = !matchModel.shared.filters.favouritesOnly;
        matchModel.rebuild(false, false);
        favouritesChip->setToggleState(matchModel.shared.filters.favouritesOnly, juce::dontSendNotification);
        refreshPanes();
    };
    category->onSelect = [this](int index) {
        matchModel.setMapGroup(index);
        refreshPanes();
    };
    editQub->onClick = [this] { NullCheckedInvocation::invoke(onEditQub); };
    // The owner is told last, so a handler of onMapExpandedChanged already finds the new state in
    // isMapOpen and the new layout in place.
    mapDisclosure.onClick = [this] {
        mapDisclosure.setToggleState(!mapDisclosure.getToggleState(), juce::dontSendNotification);
        viewState.setValue(mapExpandedKey, mapDisclosure.getToggleState());
        viewState.saveNow();
        refreshPanes();
        NullCheckedInvocation::invoke(onMapExpandedChanged);
    };
    autoPreview->onClick = [this] {
        viewState.setAutoPreview(autoPreview->getToggleState());
        viewState.saveNow();
        NullCheckedInvocation::invoke(onAutoPreviewChanged, autoPreview->getToggleState());
    };
    // syncHeatmap reads the setting and not the button, so the setting must be written first. The
    // hook then reports the mode the map ended up in.
    heatmap->onClick = [this] {
        viewState.setMapHeatmap(heatmap->getToggleState());
        viewState.saveNow();
        syncHeatmap();
        NullCheckedInvocation::invoke(onHeatmapChanged, matchMap.colourMode == library::MapPane::ColourMode::Heatmap);
    };
    // The model needs the text as well as the browser: refreshPanes copies the model's text into
    // both the box and the browser, so text missing there would be lost at the next refresh.
    searchBox.onTextChanged = [this](const juce::String& text) {
        browseModel.setSearchText(text.toStdString());
        fileBrowser.setQuery(text);
    };
}

void SamplePane::wirePanes()
{
    fileBrowser.onActivateFile = [this](const juce::File& file, library::logic::ListPreviewGesture gesture) {
        chooseFromBrowser(file, gesture);
    };
    fileBrowser.onPreview = [this](const juce::File& file) {
        if (auto* previews = matchModel.hooks.previews)
            previews->previewEntry(matchModel.shared.lane, library::QubEntry::fromFile(file.getFullPathName()), -1);
    };
    fileBrowser.onSelectionChanged = [this](const juce::File& file) {
        // A default-constructed File stands for no selection and becomes an empty path.
        browseModel.select(file == juce::File() ? std::string() : file.getFullPathName().toStdString(), std::nullopt,
                           true);
    };
    fileBrowser.onFolderChanged = [this](const juce::String& folder) { viewState.setBrowsePath(folder.toStdString()); };
    fileBrowser.onQueryCleared = [this] {
        // Clearing the model's text keeps a query that was cleared in the browser from coming back
        // when refreshPanes next copies it out.
        browseModel.shared.filters.searchText.clear();
        if (searchBox.getText().isNotEmpty())
            searchBox.setTextIfDifferent({});
    };
    fileBrowser.onFavoritesModeRequested = [this](bool on) {
        // The rebuild is skipped when the flag already matches, but the refresh still runs and
        // sets the browser to the model's flag.
        if (on != matchModel.shared.filters.favouritesOnly) {
            matchModel.shared.filters.favouritesOnly = on;
            matchModel.rebuild(false, false);
        }
        refreshPanes();
    };
    fileBrowser.qubDragStarter().startDrag = [this](library::logic::QubDrag drag, juce::Component& source) {
        // Without drumTypeOf, the type falls back to the match model's lane group for the path.
        drag.type = drumTypeOf ? drumTypeOf(drag.path)
                               : static_cast<lib::DrumType>(matchModel.laneGroupOfPath(drag.path));
        library::logic::startQubDrag(drag, source);
    };
    rankedList.dragGesture.startDrag = [](library::logic::QubDrag drag, juce::Component& source) {
        library::logic::startQubDrag(drag, source);
    };
    rankedList.onChanged = [this] { refreshPanes(); };

    matchMap.onMapAction = [this] { refreshPanes(); };
    matchMap.onEntryClicked = [this](int, const library::QubEntry&) {
        // The refresh syncs the ranked list with the model first, so the scroll works from the new
        // selection.
        refreshPanes();
        rankedList.scrollToSelection(true, false);
    };
    matchMap.onEntryMenu = [this](int row, juce::Point<int> screenPos) {
        // The cursor moves and the pane refreshes through rankedList.onChanged before the menu
        // opens, so list and menu refer to the same row.
        matchModel.setCursor(row);
        NullCheckedInvocation::invoke(rankedList.onChanged);
        rankedList.showContextMenu(row, screenPos);
    };
    browseMap.onMapAction = [this] { refreshPanes(); };
    browseMap.onEntryClicked = [this](int, const library::QubEntry& entry) { pickFromBrowseMap(entry); };
}

void SamplePane::wireModels()
{
    matchModel.addListener(*this);
    browseModel.addListener(*this);
}

void SamplePane::modelChanged(library::LibraryViewModel& model)
{
    // A browse model change only renews the matches in the file browser; the match model holds the
    // mode, category and favourites flag, so its changes refresh the whole pane.
    if (&model == &browseModel) {
        fileBrowser.refreshMatches(browseModel);
        fileBrowser.repaint();
    } else {
        refreshPanes();
    }
}

void SamplePane::modeChanged(library::LibraryViewModel& model, const std::string& mode)
{
    // Only the match model's mode is stored and shown by the tabs.
    if (&model != &matchModel)
        return;
    viewState.setLibraryViewMode(mode);
    refreshPanes();
}

void SamplePane::chipMaskChanged(library::LibraryViewModel& model, int chipGroup, int mask)
{
    if (&model != &matchModel)
        return;
    viewState.setLibraryChip(lib::drumTypeName(static_cast<lib::DrumType>(chipGroup)), mask);
    viewState.saveNow();
}

// Keeps the number asked for in lane but gives the models the clamped one: 7 is stored as 7 and
// binds both models to 5. The early return needs the pane and both models to agree. If only a
// model was on another lane, the models are bound again but the loaded entry is not selected anew.
void SamplePane::setLane(int asked)
{
    const int bound = std::clamp(asked, 0, 5);
    if (asked == lane && matchModel.shared.lane == bound && browseModel.shared.lane == bound)
        return;

    const bool changed = asked != lane;
    lane = asked;
    // Asked for before the models move; an unset hook counts as an empty lane.
    const auto loaded = loadedQub ? loadedQub(asked) : LoadedQub();
    // The map follows the lane's group, so the category shows the lane's.
    matchModel.setLane(bound, false);
    browseModel.setLane(bound, false);
    if (changed)
        showLoaded(loaded);
    refreshPanes();
}

// Another lane goes through setLane, which binds the models. For the current lane setLane would
// return early, so what it holds is asked for and shown here.
void SamplePane::refreshLoaded(int asked)
{
    if (asked != lane)
        return setLane(asked);
    showLoaded(loadedQub ? loadedQub(asked) : LoadedQub());
    refreshPanes();
}

// An empty path makes the match model forget the lane's entry and ends there: the browser keeps
// its selection and onLaneShown is not called. A path without a file is still noted in the model
// and skips only the browser. onLaneShown gets the unclamped lane.
void SamplePane::showLoaded(const LoadedQub& loaded)
{
    if (loaded.path.empty())
        return matchModel.forgetLoaded(std::clamp(lane, 0, 5));
    selectLoaded(std::clamp(lane, 0, 5), loaded);
    if (isExistingFile(loaded.path))
        showInBrowser(loaded.path, loaded.articulation);
    NullCheckedInvocation::invoke(onLaneShown, lane);
}

void SamplePane::selectLoaded(int boundLane, const LoadedQub& loaded)
{
    // The fingerprint counts only when hasFingerprint is set; otherwise the model gets nullopt and
    // not the array's default content.
    matchModel.noteLoaded(boundLane, loaded.path, loaded.articulation,
                          loaded.hasFingerprint ? std::optional(loaded.fingerprint) : std::nullopt);
}

void SamplePane::showInBrowser(const std::string& path, std::optional<std::int64_t> articulation)
{
    // A file outside the favourites would be filtered out of the list, so the filter is dropped
    // first, in model and browser alike; a favourite leaves it on. Without listFavorites no path
    // counts as a favourite. Paths are compared as exact text.
    if (matchModel.shared.filters.favouritesOnly) {
        const auto favourites = fileBrowser.listFavorites ? fileBrowser.listFavorites() : std::vector<juce::File>();
        const bool isFavourite = std::any_of(favourites.begin(), favourites.end(), [&](const juce::File& file) {
            return file.getFullPathName().toStdString() == path;
        });
        if (!isFavourite) {
            matchModel.shared.filters.favouritesOnly = false;
            matchModel.rebuild(false, false);
            library::followFavourites(fileBrowser, false);
        }
    }
    browseModel.select(path, articulation, true);
    fileBrowser.selectFile(juce::String::fromUTF8(path.c_str()));
}

void SamplePane::chooseFromBrowser(const juce::File& file, library::logic::ListPreviewGesture gesture)
{
    const auto entry = library::QubEntry::fromFile(file.getFullPathName());
    // Selection and loaded path are set before loadEntry, so anything it triggers finds them in
    // place. Without a sets hook the file is only previewed.
    if (auto* sets = matchModel.hooks.sets) {
        browseModel.select(entry.path, std::nullopt, false);
        matchModel.setLoadedPath(entry.path);
        sets->loadEntry(matchModel.shared.lane, entry);
    }
    matchModel.previewEntryByPath(entry, static_cast<std::uint8_t>(gesture));
}

// Unlike showInBrowser, this drops the favourites filter for any existing file, favourite or not.
// An entry without a file on disk selects nothing and only refreshes the pane.
void SamplePane::pickFromBrowseMap(const library::QubEntry& entry)
{
    if (isExistingFile(entry.path)) {
        if (matchModel.shared.filters.favouritesOnly) {
            matchModel.shared.filters.favouritesOnly = false;
            matchModel.rebuild(false, false);
        }
        library::followFavourites(fileBrowser, false);
        browseModel.select(entry.path, entry.articulation, true);
        fileBrowser.selectFile(juce::String::fromUTF8(entry.path.c_str()));
    }
    refreshPanes();
}

// The tab is set first because updatePaneVisibility asks browsing(), which reads the tab and not
// the model. The layout runs each time, so a banner shown or hidden since the last refresh gets or
// gives up its room here.
void SamplePane::refreshPanes()
{
    tabs->setSelectedIndex(matchModel.shared.mode == "browser" ? browseTab : 0, false);
    updatePaneVisibility();
    rankedList.syncFromModel();
    library::followFavourites(fileBrowser, matchModel.shared.filters.favouritesOnly);
    searchBox.setTextIfDifferent(juce::String::fromUTF8(browseModel.shared.filters.searchText.c_str()));
    fileBrowser.setQuery(juce::String::fromUTF8(browseModel.shared.filters.searchText.c_str()));
    favouritesChip->setToggleState(matchModel.shared.filters.favouritesOnly, juce::dontSendNotification);
    const int shownCategory = matchModel.mapGroup();
    if (shownCategory != category->selectedIndex()) {
        category->setSelectedIndex(shownCategory, false);
        category->repaint();
    }
    matchMap.syncWithModel();
    browseMap.syncWithModel();
    resized();
    rankedList.repaint();
    repaint();
}

void SamplePane::updatePaneVisibility()
{
    const bool browse = browsing();
    const bool open = mapDisclosure.getToggleState();
    searchBox.setVisible(browse);
    matchMap.setVisible(!browse && open);
    heatmap->setVisible(!browse && open);
    browseMap.setVisible(browse && open);
    rankedList.setVisible(!browse);
    category->setVisible(!browse);
    // Rescans only when going from hidden to shown, so files that changed meanwhile appear without
    // a scan on each refresh.
    if (browse && !fileBrowser.isVisible()) {
        fileBrowser.setVisible(true);
        fileBrowser.rescan();
    }
    fileBrowser.setVisible(browse);
}

void SamplePane::setLayoutMode(PaneMode mode)
{
    // std::exchange stores the new mode and returns the old one, so an unchanged mode costs no
    // layout.
    if (std::exchange(layoutMode, mode) == mode)
        return;
    resized();
    repaint();
}

// Takes the state from the setting for both map and button. dontSendNotification keeps the
// button's onClick, which calls this method, from running again.
void SamplePane::syncHeatmap()
{
    const bool on = viewState.mapHeatmap();
    matchMap.setHeatmap(on);
    heatmap->setToggleState(on, juce::dontSendNotification);
    category->repaint();
}

void SamplePane::resized()
{
    // While onEditQub is unset its width is 0, which gives an empty rectangle and hides the
    // button. Both maps get the same bounds; updatePaneVisibility decides which one shows.
    const auto layout = SamplePaneLayout::of({.width = getWidth(),
                                              .height = getHeight(),
                                              .mode = layoutMode,
                                              .mapOpen = mapDisclosure.getToggleState(),
                                              .rankedSearchRow = rankedList.isEmbedded(),
                                              .editQubWidth = onEditQub ? editQub->bestWidth() : 0,
                                              .tabsWidth = tabs->contentWidth(),
                                              .disclosureTextWidth = textWidthCeil(MapDisclosure::text, type::caps),
                                              .categoryWidth = category->contentWidth(),
                                              .bannerHeightFor = bannerHeightFor()});
    editQub->setVisible(!layout.editQub.isEmpty());
    editQub->setBounds(layout.editQub);
    tabs->setBounds(layout.tabs);
    favouritesChip->setBounds(layout.favourites);
    autoPreview->setBounds(layout.autoPreview);
    heatmap->setBounds(layout.heatmap);
    mapDisclosure.setBounds(layout.disclosure);
    matchMap.setBounds(layout.maps);
    browseMap.setBounds(layout.maps);
    searchBox.setBounds(layout.searchBox);
    fileBrowser.setBounds(layout.fileBrowser);
    category->setBounds(layout.category);
    rankedList.setBounds(layout.rankedList);
    includedBanner.setBounds(layout.banner);
}

std::function<int(int)> SamplePane::bannerHeightFor() const
{
    // An empty function tells the layout to reserve neither banner nor gap. Otherwise the height
    // depends on the column width, which is known only inside the layout, hence a function and not
    // a number.
    if (!includedBanner.isVisible())
        return {};
    return [this](int width) { return includedBanner.stackedMetrics(width).totalHeight; };
}

} // namespace bt6::ui::edit
