/*
 * Joins the library page's controls, maps, lists and optional community pane to two models: one
 * for matching, which also holds the lane, mode and favourites flag the page goes by, and one for
 * browsing. A control's callback changes a model or a setting, and syncFromModel then pushes the
 * result back into the widgets. That sync first settles which parts are visible and afterwards
 * lays them out, because the layout reads the visibility. The community can come and go while the
 * page is open, so a wish for its mode is kept in communityPending until it can be met.
 */
#include "ui/library/LibraryView.h"

#include "format/model/DrumType.h"
#include "ui/library/map/MapColours.h"
#include "ui/library/page/BrowserFavourites.h"
#include "ui/library/page/LibraryLayout.h"
#include "ui/library/page/LibraryModes.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::library {
namespace {

using juce::NullCheckedInvocation;

constexpr const char* mapCommunityKey = "ui.library.mapCommunity";
constexpr const char* termsAgreedKey = "ui.community.termsAgreed";
constexpr const char* autoPreviewTip = "Play each sample you select while playback is stopped";
// communityTermsAgreed accepts any stored number above 0, so raising this one does not by itself
// make the page ask again.
constexpr int agreedTermsVersion = 1;

// The group number is cast straight to a drum type, so the chip groups must keep the order of that
// enum. The setting is stored under the type's name.
std::string chipSettingName(int group)
{
    return lib::drumTypeName(static_cast<lib::DrumType>(group));
}

bool isExistingFolder(const std::string& path)
{
    // The test for an absolute path comes before the File is made, because JUCE asserts in debug
    // builds when a File is given a relative path.
    return !path.empty() && juce::File::isAbsolutePath(path) && juce::File(path).isDirectory();
}

} // namespace

// The order of these calls matters. setUpControls makes the category radio and the speaker toggle
// that addParts dereferences, and wireModels registers the page as a listener before restoreMode,
// so that a restored mode reaches modeChanged. The closing sync finds all widgets in place.
LibraryView::LibraryView(shell::ViewState& state, viz::B6VizService& ticker) : viewState(state), viz(ticker)
{
    setTitle("Library");
    setName("Library view");
    matchModel.takeBaseSnapshot();
    setUpControls();
    addParts();
    setUpMaps();
    wireCommunity();
    wireSearchRow();
    restoreChipMasks();
    wireMaps();
    wireFileBrowser();
    wireModels();
    restoreMode();
    applyModeVisibility();
    syncFromModel();
    hoverName.installOn(*this);
}

LibraryView::~LibraryView() = default;

void LibraryView::setUpControls()
{
    importBanner.setTitle("Import progress");
    importBanner.onPrimary = [this] { NullCheckedInvocation::invoke(onImportBannerAction); };

    categoryRadio =
        std::make_unique<widgets::B6SegmentGroup>(juce::StringArray{"KICK", "SNARE", "TOMS", "CYMBALS"},
                                                  widgets::B6SegmentGroup::Style::Standard, "Library category");
    categoryRadio->setFitToText(true);
    // The segments take the group colours unless the match map shows its heat map. The condition
    // is a callback, so a change of colour mode shows only after the radio is repainted, which
    // onHeatmapChanged sees to.
    lightInGroupColors(*categoryRadio, [this] { return matchMap.colourMode != MapPane::ColourMode::Heatmap; });
    categoryRadio->onSelect = [this](int index) {
        matchModel.setMapGroup(index);
        syncFromModel();
    };

    autoPreview = std::make_unique<SpeakerToggle>("Library auto preview", viewState.autoPreview());
    autoPreview->setTitle("Auto preview");
    autoPreview->setTooltip(autoPreviewTip);
    autoPreview->onClick = [this] {
        // The setting is saved at once and the frame is told last, so a frame that reads the
        // setting finds the new value.
        viewState.setAutoPreview(autoPreview->getToggleState());
        viewState.saveNow();
        if (frame != nullptr)
            frame->autoPreviewChanged(autoPreview->getToggleState());
    };

    setNameAndTitle(editQubButton, "Library edit QUB");
    setNameAndTitle(newQubButton, "Library new QUB");
    editQubButton.onClick = [this] {
        // The buttons are wired whether or not there is a set editor; resized passes a width of 0
        // for both while it is missing.
        if (setEditor != nullptr)
            setEditor->editLoadedSet();
    };
    newQubButton.onClick = [this] {
        if (setEditor != nullptr)
            setEditor->newSet();
    };
}

void LibraryView::addParts()
{
    // Parts added with addChildComponent start hidden. The browser parts are shown by
    // applyModeVisibility and the loaded line by resized, while the banners wait for someone else
    // to show them.
    addAndMakeVisible(stemChips);
    addAndMakeVisible(searchRow);
    addChildComponent(loadedLine);
    addChildComponent(includedBanner);
    addChildComponent(importBanner);
    addAndMakeVisible(matchMap);
    setNameAndTitle(browseMap, "Library browse map");
    addChildComponent(browseMap);
    addChildComponent(fileBrowser);
    addAndMakeVisible(rankedList);
    addChildComponent(detailCard);
    addAndMakeVisible(*categoryRadio);
    addAndMakeVisible(*autoPreview);
    addAndMakeVisible(editQubButton);
    addAndMakeVisible(newQubButton);
}

void LibraryView::setUpMaps()
{
    browseMap.hideRandomize();
    browseMap.setHeatmap(true);
    matchMap.hideRandomize();
    matchMap.setHeatmapButtonShown(true);
    matchMap.setHeatmap(viewState.mapHeatmap());
    if (auto* toggle = matchMap.heatmap())
        setNameAndTitle(*toggle, "Library heatmap");
    // The saved wish alone is not enough: without agreed terms the map starts without community
    // entries, and the setting itself is left as it was, so syncCommunityTerms can honour it
    // later.
    matchMap.communityShown = viewState.getBoolValue(mapCommunityKey, false) && communityTermsAgreed();
}

// Does nothing until there is a community side; setCommunitySide calls it again when one arrives.
// The three components belong to that side and are only added to this page as children.
void LibraryView::wireCommunity()
{
    if (community == nullptr)
        return;
    community->onFullPageChanged = [this] {
        resized();
        repaint();
    };
    community->onSearchText = [this](const juce::String& text) { searchRow.searchBox.setTextIfDifferent(text); };
    community->onPlaceholder = [this](const juce::String& text) {
        if (communityActive())
            searchRow.searchBox.setPlaceholder(text);
    };
    community->onLiveNoteView = [this] { NullCheckedInvocation::invoke(onLiveNoteView); };
    community->onLiveNoteDismiss = [this] { NullCheckedInvocation::invoke(onLiveNoteDismiss); };
    community->onTermsAgreed = [this] { agreeCommunityTerms(); };
    community->onTermsBack = [this] {
        // Going back also gives up the pending wish, otherwise modeName would go on answering
        // "community" and the next setCommunityAvailable(true) could lead the user back to the
        // terms.
        communityPending = false;
        matchModel.setMode("map");
        syncFromModel();
    };
    addChildComponent(community->pane());
    addChildComponent(community->termsCard());
    addChildComponent(community->liveNote());
}

void LibraryView::wireSearchRow()
{
    // Both models get the lane, so the match list and the browser stay on the same one when the
    // mode changes.
    stemChips.onLane = [this](int lane) {
        matchModel.setLaneResetMap(lane);
        browseModel.setLaneResetMap(lane);
        syncFromModel();
    };
    searchRow.searchBox.onTextChanged = [this](const juce::String& text) {
        // The one search box serves the community while it is active and otherwise the current
        // model. In the first case the text does not touch the model's filter, so it is still
        // there when the user leaves the community.
        if (communityActive())
            return community->search(text, juce::Time::getMillisecondCounter());
        currentModel().setSearchText(text.toStdString());
        syncFromModel();
    };
    searchRow.onTagToggled = [this](unsigned int bit) {
        const int group = chipGroupOf(matchModel.shared.lane);
        auto& mask = matchModel.shared.filters.chipMasks[static_cast<std::size_t>(group)];
        // Flips one tag: with mask 5, bit 2 gives 7 and bit 4 gives 1. The mask belongs to the
        // lane's chip group, so lanes of the same group share their tags.
        mask ^= static_cast<int>(bit);
        saveChipMask(group, mask);
        matchModel.rebuild(false, false);
        syncFromModel();
    };
    searchRow.onFavouritesToggled = [this] {
        matchModel.shared.filters.favouritesOnly = !matchModel.shared.filters.favouritesOnly;
        matchModel.rebuild(false, false);
        syncFromModel();
    };
    // Refreshes the store first, so the search below works on current rows. With a store page it
    // opens that; otherwise it looks for the lane's first row that exists only in the store and
    // opens it by its index. Without such a row nothing opens.
    searchRow.onStore = [this] {
        NullCheckedInvocation::invoke(refreshStore);
        if (openStorePage)
            return openStorePage();
        const auto& list = matchModel.laneList(matchModel.shared.lane);
        const auto offer =
            std::find_if(list.begin(), list.end(), [](const QubEntry& entry) { return entry.storeOnly; });
        if (offer != list.end())
            matchModel.openStoreRow(matchModel.shared.lane, static_cast<int>(offer - list.begin()));
    };
    searchRow.radio.onModeChosen = [this](const juce::String& mode) {
        // A mode picked by hand replaces a waiting wish for the community. There is no sync here,
        // because modeChanged does it.
        communityPending = false;
        matchModel.setMode(mode.toStdString());
    };
}

void LibraryView::restoreChipMasks()
{
    // Stored bits outside allChipsMask are dropped, so an unknown tag in the settings cannot
    // filter the list without a chip to turn it off.
    for (int group = 0; group < chipGroupCount; ++group)
        matchModel.shared.filters.chipMasks[static_cast<std::size_t>(group)] =
            viewState.libraryChip(chipSettingName(group)) & matchModel.shared.filters.allChipsMask;
}

void LibraryView::wireMaps()
{
    matchMap.onHeatmapChanged = [this](bool on) {
        viewState.setMapHeatmap(on);
        viewState.saveNow();
        categoryRadio->repaint();
        if (frame != nullptr)
            frame->heatmapChanged(on);
    };
    matchMap.onCommunityChanged = [this](bool on) {
        // Turning community entries off needs no agreement. Turning them on without it puts the
        // flag and the toggle back first, then asks, and only the agreement callback turns them
        // on.
        if (!on || communityTermsAgreed())
            return setMapCommunity(on);
        matchMap.communityShown = false;
        if (auto* toggle = matchMap.community())
            toggle->setToggleState(false, juce::dontSendNotification);
        // The answer can come after the page has gone, hence the safe pointer.
        if (frame != nullptr)
            frame->askCommunityTerms([page = juce::Component::SafePointer(this)] {
                if (page != nullptr)
                    page->setMapCommunity(true);
            });
    };

    const bool previews = viewState.mapPreviews();
    // The two maps share one preview setting. Each writes it and mirrors the new state onto the
    // other's speaker without a notification, since otherwise the two toggles would answer each
    // other.
    for (auto* map : {&matchMap, &browseMap}) {
        auto* other = map == &matchMap ? &browseMap : &matchMap;
        if (auto* speaker = map->speaker())
            speaker->setToggleState(previews, juce::dontSendNotification);
        map->onPreviewsChanged = [this, other](bool on) {
            viewState.setMapPreviews(on);
            viewState.saveNow();
            if (auto* speaker = other->speaker())
                speaker->setToggleState(on, juce::dontSendNotification);
        };
        // The callback holds its own map's pointer by value, so the map's hooks are looked up at
        // the time of the call and may be set later.
        map->onStopPreview = [map] {
            if (auto* previews = map->viewModel().hooks.previews)
                previews->stopPreview();
        };
        map->onMapAction = [this] { syncFromModel(); };
    }
    matchMap.onEntryClicked = [this](int, const QubEntry&) {
        // The list takes over the new selection before it is scrolled to it.
        syncFromModel();
        rankedList.scrollToSelection(true, false);
    };
    matchMap.onEntryMenu = [this](int row, juce::Point<int> screenPos) {
        // The cursor moves to the clicked row and the page syncs before the menu opens, so the
        // menu and the highlighted row agree. onChanged is assigned further down, which is enough,
        // as it is read only on a click.
        matchModel.setCursor(row);
        NullCheckedInvocation::invoke(rankedList.onChanged);
        rankedList.showContextMenu(row, screenPos);
    };
    browseMap.onEntryClicked = [this](int, const QubEntry& entry) {
        onBrowseMapPick(entry);
        syncFromModel();
    };
    rankedList.onChanged = [this] { syncFromModel(); };
}

void LibraryView::wireFileBrowser()
{
    fileBrowser.enableImport();
    const auto primary = viewState.primaryLibraryFolder();
    fileBrowser.setLibraryFolder(juce::String::fromUTF8(primary.c_str()));
    fileBrowser.onImport = [this] { NullCheckedInvocation::invoke(importSamples); };
    fileBrowser.onActivateFile = [this](const juce::File& file, logic::ListPreviewGesture gesture) {
        previewBrowserFile(file, gesture);
    };
    fileBrowser.onPreview = [this](const juce::File& file) {
        if (auto* previews = matchModel.hooks.previews)
            previews->previewEntry(matchModel.shared.lane, QubEntry::fromFile(file.getFullPathName()), -1);
    };
    fileBrowser.onFolderChanged = [this](const juce::String& folder) { viewState.setBrowsePath(folder.toStdString()); };
    fileBrowser.onSelectionChanged = [this](const juce::File& file) {
        // A default File means that nothing is selected and becomes an empty path.
        browseModel.select(file == juce::File() ? std::string() : file.getFullPathName().toStdString(), std::nullopt,
                           true);
    };
    fileBrowser.onQueryCleared = [this] {
        browseModel.setSearchText({});
        syncFromModel();
    };
    // The browser has no favourites flag of its own here; it uses the match model's. The list is
    // rebuilt only on a real change, but the page syncs either way.
    fileBrowser.onFavoritesModeRequested = [this](bool on) {
        if (on != matchModel.shared.filters.favouritesOnly) {
            matchModel.shared.filters.favouritesOnly = on;
            matchModel.rebuild(false, false);
        }
        syncFromModel();
    };
    const auto stored = viewState.browsePath();
    // A stored folder that has been deleted, or a path that is empty or relative, falls back to
    // the primary library folder.
    fileBrowser.navigateTo(juce::String::fromUTF8((isExistingFolder(stored) ? stored : primary).c_str()), false);
}

void LibraryView::wireModels()
{
    matchModel.randomUnit = [] { return juce::Random::getSystemRandom().nextDouble(); };
    matchModel.addListener(*this);
    browseModel.addListener(*this);
}

void LibraryView::modelChanged(LibraryViewModel& model)
{
    // The file browser shows matches from the browse model alone, so a change in the match model
    // skips this refresh. Both kinds of change end in a full sync.
    if (&model == &browseModel) {
        fileBrowser.refreshMatches(browseModel);
        fileBrowser.repaint();
    }
    syncFromModel();
}

void LibraryView::modeChanged(LibraryViewModel& model, const std::string& mode)
{
    if (&model != &matchModel)
        return;
    // A change that did not go through setModeFromView is a new choice and cancels the pending
    // wish. The page's own switches keep it, above all the fallback to the map when the community
    // disappears.
    if (!modeChangeByView)
        communityPending = false;
    viewState.setLibraryViewMode(mode);
    applyModeVisibility();
    syncFromModel();
}

void LibraryView::chipMaskChanged(LibraryViewModel& model, int chipGroup, int mask)
{
    if (&model == &matchModel)
        saveChipMask(chipGroup, mask);
}

void LibraryView::saveChipMask(int chipGroup, int mask)
{
    viewState.setLibraryChip(chipSettingName(chipGroup), mask);
    viewState.saveNow();
}

void LibraryView::storeRowOpened(LibraryViewModel& model)
{
    if (&model == &matchModel)
        showStoreModal();
}

void LibraryView::restoreMode()
{
    // Only the browser is restored here. A saved community mode is left to setCommunityMode, since
    // at this point there is no community to show.
    if (viewState.libraryViewMode() == "browser")
        setModeFromView("browser");
}

void LibraryView::setModeFromView(const std::string& mode)
{
    // Raised for the length of the call, so that modeChanged, when reached from within setMode,
    // can tell the page's own switch from a user's choice.
    const juce::ScopedValueSetter raised(modeChangeByView, true);
    matchModel.setMode(mode);
}

// The community.

void LibraryView::setCommunitySide(std::unique_ptr<CommunitySide> side)
{
    community = std::move(side);
    wireCommunity();
    applyModeVisibility();
    syncFromModel();
}

bool LibraryView::communityTermsAgreed() const
{
    return viewState.getIntValue(termsAgreedKey, 0) > 0;
}

// All four conditions must hold: a side is set, the mode is chosen, the service is available and
// the terms are agreed. With the terms still open the mode may already be "community", yet the
// search box goes on serving the model.
bool LibraryView::communityActive() const
{
    return community != nullptr && matchModel.shared.mode == "community" && communityAvailable &&
           communityTermsAgreed();
}

void LibraryView::setCommunityAvailable(bool on)
{
    on = on && community != nullptr;
    const int wantedItems = on ? 3 : 2;
    // Compares the radio's segment count as well as the flag, so the radio is rebuilt if the two
    // have drifted apart.
    if (on == communityAvailable && searchRow.radio.segmentCount() == wantedItems)
        return;

    // The mode is only planned here and set once the radio and the map match the new availability,
    // because the sync it sets off derives the radio index from the segment count.
    std::optional<std::string> plannedMode;
    if (on != communityAvailable) {
        communityAvailable = on;
        if (on && communityPending) {
            communityPending = false;
            plannedMode = "community";
        } else if (!on && matchModel.shared.mode == "community") {
            // Losing the community while it is shown turns the mode into a pending wish and moves
            // to the map. When it becomes available again, the branch above uses up the wish and
            // goes back.
            communityPending = true;
            plannedMode = "map";
        }
    }
    auto items = juce::StringArray{"MATCH", "BROWSER"};
    if (on)
        items.add("COMMUNITY");
    const int selected = searchRow.radio.selectedIndex();
    // With COMMUNITY selected, index 2 of three, removing it leaves two items; 2 < 2 fails and the
    // selection falls to 0.
    searchRow.radio.setItems(items, selected < items.size() ? selected : 0);
    matchMap.setCommunityButtonShown(on);
    matchMap.resized();
    matchMap.syncWithModel();
    if (plannedMode)
        setModeFromView(*plannedMode);
    syncFromModel();
}

void LibraryView::setCommunityMode(bool on)
{
    // While the community is unavailable, turning it on only leaves a wish for
    // setCommunityAvailable. Turning it off clears that wish but does not leave a community mode
    // already shown.
    if (on && communityAvailable)
        setModeFromView("community");
    else
        communityPending = on;
    syncFromModel();
}

// termsAgreedSeen holds what applyModeVisibility last found, so this acts only when the agreement
// has changed since then, for instance through the settings. It then brings the map's community
// entries in line with the saved wish.
void LibraryView::syncCommunityTerms()
{
    const bool agreed = communityTermsAgreed();
    if (agreed == termsAgreedSeen)
        return;
    matchMap.communityShown = viewState.getBoolValue(mapCommunityKey, false) && agreed;
    if (auto* toggle = matchMap.community())
        toggle->setToggleState(matchMap.communityShown, juce::dontSendNotification);
    syncFromModel();
}

std::string LibraryView::modeName() const
{
    // A waiting wish counts as the mode, so a caller who stores this name keeps "community" even
    // while the map stands in for it.
    if (communityPending)
        return "community";
    return matchModel.shared.mode.empty() ? "map" : matchModel.shared.mode;
}

void LibraryView::agreeCommunityTerms()
{
    // The agreement is stored and saved before the callback runs, and the page syncs last.
    viewState.setCommunityTermsAgreed(agreedTermsVersion);
    viewState.saveNow();
    NullCheckedInvocation::invoke(onTermsAgreed, agreedTermsVersion);
    syncCommunityTerms();
}

void LibraryView::setMapCommunity(bool on)
{
    matchMap.communityShown = on;
    if (auto* toggle = matchMap.community())
        toggle->setToggleState(on, juce::dontSendNotification);
    // Saved before the callback, so a listener that reads the setting sees the new state.
    viewState.setValue(mapCommunityKey, on);
    viewState.saveNow();
    NullCheckedInvocation::invoke(onMapCommunityChanged, on);
}

// Entry actions.

void LibraryView::onBrowseMapPick(const QubEntry& entry)
{
    // Folders and entries without a path cannot be selected as files.
    if (entry.path.empty() || juce::File(entry.path).isDirectory())
        return;
    // The picked file need not be a favourite, so the filter comes off and the browser leaves its
    // favourites before the file is selected there.
    if (matchModel.shared.filters.favouritesOnly) {
        matchModel.shared.filters.favouritesOnly = false;
        matchModel.rebuild(false, false);
    }
    followFavourites(fileBrowser, false);
    browseModel.select(entry.path, entry.articulation, true);
    fileBrowser.selectFile(juce::String::fromUTF8(entry.path.c_str()));
}

void LibraryView::previewBrowserFile(const juce::File& file, logic::ListPreviewGesture gesture)
{
    const auto entry = QubEntry::fromFile(file.getFullPathName());
    // With a set editor behind the hooks, activating a file also loads it into the current lane;
    // without one it is only played. The loaded path is set before the load, so it is already
    // there if the load causes a sync.
    if (auto* sets = matchModel.hooks.sets) {
        browseModel.select(entry.path, std::nullopt, false);
        matchModel.setLoadedPath(entry.path);
        sets->loadEntry(matchModel.shared.lane, entry);
    }
    matchModel.previewEntryByPath(entry, static_cast<std::uint8_t>(gesture));
}

void LibraryView::showStoreModal()
{
    // Both the frame and the factory are optional, and without either there is nowhere to show the
    // offer.
    if (frame == nullptr || !makeStoreModal)
        return;
    NullCheckedInvocation::invoke(refreshStore);
    auto modal = makeStoreModal(
        matchModel,
        [page = juce::Component::SafePointer(this)] {
            if (page == nullptr)
                return;
            if (page->frame != nullptr)
                page->frame->storeModalClosed();
            page->syncFromModel();
        },
        [page = juce::Component::SafePointer(this)](float level) {
            if (page != nullptr)
                NullCheckedInvocation::invoke(page->setPreviewLevel, level);
        });
    if (modal != nullptr)
        frame->showModal(std::move(modal));
}

// What the shell tells the page.

void LibraryView::setLoadedSample(const LoadedSampleLine::Content& content)
{
    if (loadedLine.setContent(content))
        resized();
}

void LibraryView::setEditQubEnabled(bool enabled)
{
    editQubButton.setEnabled(enabled);
}

void LibraryView::setStemChipsShown(bool shown)
{
    stemChipsShown = shown;
    stemChips.setVisible(shown);
    resized();
}

void LibraryView::setCompactHeader(bool compact)
{
    // Sets the flag and compares the old value in one step, so repeating the same state costs no
    // layout.
    if (std::exchange(compactHeader, compact) != compact)
        resized();
}

// Modes, sync and layout.

void LibraryView::applyModeVisibility()
{
    // The second argument is false without a community side. The code below relies on
    // modeVisibility then not asking for the community pane, because it calls activate() without a
    // null check.
    const auto shown =
        modeVisibility(matchModel.shared.mode, communityAvailable && community != nullptr, communityTermsAgreed());
    for (juce::Component* part : {static_cast<juce::Component*>(&matchMap), static_cast<juce::Component*>(&rankedList),
                                  static_cast<juce::Component*>(categoryRadio.get())})
        part->setVisible(shown.matchPanes);
    for (int chip = 0; chip < tagChipCount; ++chip)
        searchRow.tagChip(chip).setVisible(shown.matchPanes);
    searchRow.favourites().setVisible(shown.matchPanes);

    browseMap.setVisible(shown.browserPanes);
    // The folder is rescanned only on the step from hidden to shown. This method runs on each
    // sync, so a rescan outside this test would read the folder on every click.
    if (shown.browserPanes && !fileBrowser.isVisible()) {
        fileBrowser.setVisible(true);
        fileBrowser.rescan();
    }
    fileBrowser.setVisible(shown.browserPanes);

    if (community != nullptr) {
        community->pane().setVisible(shown.communityPane);
        community->termsCard().setVisible(shown.termsCard);
    }
    // Starts or stops the community once per change of visibility, not once per sync.
    if (shown.communityPane != communityPaneWasShown) {
        if (shown.communityPane)
            community->activate();
        else if (community != nullptr)
            community->deactivate();
    }
    searchRow.resized();
    termsAgreedSeen = communityTermsAgreed();
    // Worked out before the two flags are overwritten, or it would always be false. A new layout
    // is needed only when the community pane or the terms card came or went.
    const bool relay = shown.communityPane != communityPaneWasShown || shown.termsCard != termsCardWasShown;
    communityPaneWasShown = shown.communityPane;
    termsCardWasShown = shown.termsCard;
    if (relay)
        resized();
}

void LibraryView::syncFileBrowser()
{
    followFavourites(fileBrowser, matchModel.shared.filters.favouritesOnly);
    fileBrowser.setQuery(juce::String::fromUTF8(browseModel.shared.filters.searchText.c_str()));
}

// Safe to call after any change, since it reads the models and settings and sets the widgets
// without sending notifications back. Visibility goes first, because fullPage and the layout in
// resized ask which community parts are visible.
void LibraryView::syncFromModel()
{
    applyModeVisibility();
    autoPreview->setToggleState(viewState.autoPreview(), juce::dontSendNotification);
    const bool active = communityActive();
    // A box that already holds this text is left alone, as happens when the sync was caused by
    // typing in it.
    searchRow.searchBox.setTextIfDifferent(
        active ? community->query() : juce::String::fromUTF8(currentModel().shared.filters.searchText.c_str()));
    rankedList.syncFromModel();
    syncFileBrowser();
    stemChips.showLane(matchModel.shared.lane);

    const int category = matchModel.mapGroup();
    // A group with no segment, such as -1, leaves the radio where it is.
    if (category >= 0 && category < categoryRadio->segmentCount() && category != categoryRadio->selectedIndex()) {
        categoryRadio->setSelectedIndex(category, false);
        categoryRadio->repaint();
    }
    searchRow.searchBox.setPlaceholder(active ? community->placeholder()
                                              : juce::String::fromUTF8(currentModel().searchPlaceholder().c_str()));
    searchRow.setTagWords(tagWordsForLane(matchModel.shared.lane));
    const int mask = matchModel.chipMask();
    for (int chip = 0; chip < tagChipCount; ++chip)
        searchRow.tagChip(chip).setToggleState((mask & (1 << chip)) != 0, juce::dontSendNotification);
    searchRow.favourites().setToggleState(matchModel.shared.filters.favouritesOnly, juce::dontSendNotification);

    // The index depends on the number of segments, as COMMUNITY is there only while the community
    // is available.
    const int radioIndex = modeRadioIndex(matchModel.shared.mode, searchRow.radio.segmentCount());
    if (radioIndex != searchRow.radio.selectedIndex()) {
        searchRow.radio.setSelectedIndex(radioIndex, false);
        searchRow.radio.repaint();
    }

    matchMap.syncWithModel();
    browseMap.syncWithModel();
    resized();
    repaint();
    rankedList.repaint();
    detailCard.repaint();
}

bool LibraryView::fullPage() const
{
    // The terms card takes the whole page whenever it shows, the pane only when the community asks
    // for it.
    return community != nullptr &&
           ((community->pane().isVisible() && community->showsFullPage()) || community->termsCard().isVisible());
}

void LibraryView::resized()
{
    const bool whole = fullPage();
    // Must come before the layout, because the store chip counts towards the search row's
    // preferred width, which the layout is given.
    searchRow.setStoreShown(openStorePage != nullptr || makeStoreModal != nullptr);
    const bool liveNote = community != nullptr && community->hasLiveNote();
    const auto layout = LibraryLayout::of(
        {.bounds = getLocalBounds(),
         .compact = compactHeader,
         .liveNote = liveNote,
         .fullPage = whole,
         .browser = matchModel.shared.mode == "browser",
         .community = community != nullptr && (community->pane().isVisible() || community->termsCard().isVisible()),
         .stemChips = stemChipsShown,
         .stemChipsWidth = stemChips.preferredWidth(),
         .editQubWidth = setEditor != nullptr ? editQubButton.bestWidth() : 0,
         .newQubWidth = setEditor != nullptr ? newQubButton.bestWidth() : 0,
         .sampleLabelWidth = LoadedSampleLine::labelWidth(),
         .loadedSample = !loadedLine.content().name.empty(),
         .loadedNaturalWidth = LoadedSampleLine::labelWidth() + 8 + loadedLine.nameWidth() + loadedLine.detailWidth(),
         .searchRowMinWidth = searchRow.preferredWidth(),
         .includedBanner = includedBanner.isVisible(),
         .includedBannerHeight = includedBanner.preferredHeight(),
         .importBanner = importBanner.isVisible(),
         .categoryWidth = categoryRadio->contentWidth()});
    if (community != nullptr) {
        community->liveNote().setVisible(layout.showsLiveNote);
        community->liveNote().setBounds(layout.liveNote);
        community->pane().setBounds(layout.community);
        community->termsCard().setBounds(layout.community);
    }
    stemChips.setBounds(layout.stemChips);
    searchRow.setVisible(!whole);
    searchRow.setBounds(layout.searchRow);
    autoPreview->setVisible(layout.showsHeader);
    autoPreview->setBounds(layout.autoPreview);
    editQubButton.setVisible(layout.showsButtons);
    newQubButton.setVisible(layout.showsButtons);
    editQubButton.setBounds(layout.editQub);
    newQubButton.setBounds(layout.newQub);
    // An empty name hides the line even where the layout has room for it.
    loadedLine.setVisible(layout.showsLoadedLine && !loadedLine.content().name.empty());
    loadedLine.setBounds(layout.loadedLine);
    includedBanner.setBounds(layout.includedBanner);
    importBanner.setBounds(layout.importBanner);
    fileBrowser.setBounds(layout.fileBrowser);
    browseMap.setBounds(layout.browseMap);
    matchMap.setBounds(layout.matchMap);
    categoryRadio->setBounds(layout.category);
    rankedList.setBounds(layout.rankedList);
    repaint();
}

// The page draws the shadows of its children, because they fall outside the children's own bounds,
// where a child's painting is clipped.
void LibraryView::paint(juce::Graphics& g)
{
    const auto shadowAround = [&g](const juce::Component& part) {
        if (part.isVisible())
            paintSoftShadow(g, part.getBounds().toFloat(), Theme::cardRadius);
    };
    for (const juce::Component* part :
         {static_cast<const juce::Component*>(&importBanner), static_cast<const juce::Component*>(&includedBanner),
          static_cast<const juce::Component*>(&matchMap), static_cast<const juce::Component*>(&browseMap),
          static_cast<const juce::Component*>(&fileBrowser), static_cast<const juce::Component*>(&rankedList)})
        shadowAround(*part);
    if (community == nullptr)
        return;
    shadowAround(community->liveNote());
    // The shadow belongs to the card drawn inside the component. Its rectangle is relative to that
    // component, so it is moved by the component's position: an inner card at 20, 30 in a
    // component at 10, 40 gets its shadow at 30, 70.
    if (const auto& terms = community->termsCard(); terms.isVisible())
        paintSoftShadow(g, community->termsInnerCard().translated(terms.getX(), terms.getY()).toFloat(),
                        Theme::cardRadius);
}

} // namespace bt6::ui::library
