/*
 * Runs the community pane: it ties the catalog model to the toolbar, grid, list, rail, detail page
 * and My Shares page. Clicks, menu choices and page callbacks change the model and then mostly go
 * through afterNavigation, which sends the requests the model wants, lays out and repaints, and
 * reports whether a full page covers the pane. A timer polls the hooks for sign-in, downloads,
 * previews and share progress and copies what changed into the model. Requests leave only between
 * activate and deactivate, while the pane is showing. resized decides from the model which
 * children are visible.
 */
#include "ui/community/CommunityPane.h"

#include "ui/community/CollectionHeader.h"
#include "ui/community/PaneMenus.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::community {
namespace {

using logic::CatalogLayout;
using logic::CommunityPage;

constexpr std::array<const char*, 7> tabTexts{"ALL", "KICK", "SNARE", "HI-HAT", "TOMS", "CYMBALS", "PERC"};
constexpr TypeSpec tabType = type::caps;
constexpr TypeSpec backPillType = type::button;
constexpr int rowHeight = 28;
constexpr int chipRowHeight = 26;
constexpr int railWidth = 336;
constexpr int listHeaderHeight = 38;
constexpr int scrollBarWidth = ScrollView::barWidth;
constexpr int gapAfterRow = 12;

// A counter that runs from system start, not the wall clock, so it serves for intervals and due
// times but not for dates.
std::uint64_t nowMs()
{
    return juce::Time::getMillisecondCounter();
}

/// Right-aligns `component` at the end of `row` and takes its width and a gap of 7 from the row.
void placeAtRight(juce::Rectangle<int>& row, juce::Component& component, int width)
{
    // A component wider than the row is centred over it instead of hanging out on one side: 100
    // wide in a row from 0 to 60 gives overflow 40 and x = 60 - 100 + 20 = -20, so it sticks out
    // by 20 at both ends.
    const int overflow = std::max(0, width - row.getWidth());
    const int x = row.getRight() - width + overflow / 2;
    component.setBounds(x, row.getY() + (row.getHeight() - rowHeight) / 2, width, rowHeight);
    row.removeFromRight(std::min(width, row.getWidth()));
    row.removeFromRight(std::min(7, row.getWidth()));
}

int drumTabWidth(const juce::String& text, bool marked)
{
    // Text 30 wide gives a tab of 54, or 66 when it carries a lane mark. The caller must measure
    // with the same marked flag that the tab is drawn by, or the text loses its room.
    return static_cast<int>(std::ceil(textWidth(text, tabType) + (marked ? 24.0f : 12.0f) + 12.0f));
}

} // namespace

CommunityPane::CommunityPane()
{
    setName("Community view");
    setTitle("Community");
    setWantsKeyboardFocus(true);
    for (std::size_t i = 0; i < drumTabs.size(); ++i) {
        auto& tab = drumTabs[i];
        tab = std::make_unique<widgets::B6Chip>(tabTexts[i]);
        // Tabs 1 to 5 take the accents of lanes 0 to 4, so KICK is 0 and CYMBALS is 4. ALL and
        // PERC stand for no single lane and get no accent.
        tab->lane = i >= 1 && i <= 5 ? static_cast<int>(i) - 1 : noAccentLane;
        // The chip must not flip itself on a click, because updateToolbar sets its lit state from
        // the model's drum filter.
        tab->setClickingTogglesState(false);
        tab->onClick = [this, i] { selectDrumTab(static_cast<int>(i)); };
        addAndMakeVisible(*tab);
    }
    viewSwitch.setFitToText(true);
    viewSwitch.onSelect = [this](int index) {
        catalog.setLayout(index == 1 ? CatalogLayout::List : CatalogLayout::Grid);
        afterNavigation();
    };
    for (auto* chip : {&sortChip, &filtersChip, &mySharesChip})
        chip->setClickingTogglesState(false);
    sortChip.onClick = [this] { showSortMenu(); };
    filtersChip.onClick = [this] { showFiltersMenu(); };
    shareButton.setLit(true);
    shareButton.onClick = [this] { pressShare(&shareButton); };
    sharingButton.onClick = [this] {
        if (outward.sharing != nullptr)
            outward.sharing->showShareProgress();
    };
    mySharesChip.onClick = [this] { openMyShares(); };
    // A collection opened from My Shares goes back there, any other to the catalog. openMyShares
    // refreshes by itself, so the two paths don't need both calls.
    backPill.onClick = [this] {
        catalog.closeCollection();
        if (openedFromMyShares)
            openMyShares();
        else
            afterNavigation();
    };
    addAndMakeVisible(viewSwitch);
    addAndMakeVisible(sortChip);
    addChildComponent(filtersChip);
    addChildComponent(mySharesChip);
    addChildComponent(shareButton);
    addChildComponent(sharingButton);
    addChildComponent(backPill);

    gridCanvas.setName("Community grid");
    // Passing false leaves the canvas owned by the pane, so the viewport doesn't delete it. The
    // list canvas below is held the same way.
    gridView.setViewedComponent(&gridCanvas, false);
    gridView.onScrolled = [this] { viewportScrolled(gridView); };
    listCanvas.setName("Community list");
    listView.setViewedComponent(&listCanvas, false);
    listView.onScrolled = [this] { viewportScrolled(listView); };
    rail.setName("Community rail");
    listHeader.setName("Community list header");
    addAndMakeVisible(gridView);
    addAndMakeVisible(rail);
    addChildComponent(listHeader);
    addChildComponent(listView);
    wireDetailPage();
    wireMySharesPage();
    // Sets the captions and lit states from the model before the first layout measures them.
    updateToolbar();
}

// Stops the ticks and drops a queued update first, so that neither can run while the members are
// being destroyed.
CommunityPane::~CommunityPane()
{
    stopTimer();
    cancelPendingUpdate();
}

void CommunityPane::setHooks(CommunityHooks hooks)
{
    outward = std::move(hooks);
    // Forced, so the new hooks' local ids are read at once and not after the usual wait of several
    // ticks.
    syncFromHooks(true);
    refresh();
}

void CommunityPane::wireDetailPage()
{
    detail.onBack = [this] {
        catalog.closeDetail();
        if (openedFromMyShares)
            openMyShares();
        else
            afterNavigation();
    };
    detail.onChanged = [this] { afterNavigation(); };
    detail.onGet = [this](const std::string& id, bool loadOnLane) { pressGet(id, loadOnLane); };
    detail.onAudition = [this](const std::string& key) { togglePreview(key); };
    detail.playingPreview = [this] { return previewKey; };
    // The handle becomes the search, and the owner of the search field is told so that its text
    // agrees with the results.
    detail.onMoreFrom = [this](const std::string& handle) {
        catalog.submitSearch(handle);
        if (onSearchTextSet)
            onSearchTextSet(juce::String::fromUTF8(handle.c_str()));
        afterNavigation();
    };
    addChildComponent(detail);
}

void CommunityPane::wireMySharesPage()
{
    myPage.onBack = [this] { closeMyShares(); };
    myPage.onChanged = [this] { pumpFetches(); };
    myPage.onShare = [this](juce::Component& anchor) { pressShare(&anchor); };
    // My Shares has to be left before the detail page can show, since resized keeps detail hidden
    // while myShares is set. The second flag remembers where the back button should lead.
    myPage.onOpenQub = [this](std::string id) {
        myShares = false;
        openedFromMyShares = true;
        catalog.openDetail(id);
        afterNavigation();
    };
    myPage.onOpenCollection = [this](std::string id) {
        myShares = false;
        openedFromMyShares = true;
        catalog.openCollection(id);
        afterNavigation();
    };
    // The loaded handle and share ids go into the catalog's facts, and the repaint lets the cards
    // drawn from those facts follow.
    myPage.onMineLoaded = [this] {
        catalog.facts.setOwnShares(mine.mine.handle, mine.shareIds());
        repaintAll();
    };
    addChildComponent(myPage);
}

// Entering resets the way back, since the page is now itself the place to return to. The flag is
// set before refresh, because resized reads it to show the page.
void CommunityPane::openMyShares()
{
    myShares = true;
    openedFromMyShares = false;
    mine.askForAll();
    myPage.sync(true);
    pumpFetches();
    refresh();
    reportCovered();
    // Focus comes last: the page becomes visible in the refresh above, and JUCE expects a
    // component to be showing when it grabs the keyboard focus.
    myPage.refresh();
    if (myPage.isShowing())
        myPage.grabKeyboardFocus();
}

void CommunityPane::closeMyShares()
{
    myShares = false;
    openedFromMyShares = false;
    // The catalog was covered meanwhile, so it is marked stale before the fetches are pumped.
    markStale();
    pumpFetches();
    refresh();
    reportCovered();
}

void CommunityPane::accountSignedIn()
{
    // Both the user's own lists and the catalog are asked for again, as answers given before the
    // sign-in may differ from those given after it.
    mine.askAgainAfterSignIn();
    markStale();
    pumpFetches();
    refresh();
    if (myShares)
        myPage.refresh();
}

// Tells the listener about changes only, so callers may report after each navigation. The new
// value is stored before the callback, so a callback that leads back here doesn't fire again for
// the same state.
void CommunityPane::reportCovered()
{
    const bool covered = isCovered();
    if (covered != fullPage) {
        fullPage = covered;
        if (onFullPageChanged)
            onFullPageChanged();
    }
}

juce::String CommunityPane::searchHint() const
{
    return juce::String::fromUTF8(catalog.searchPlaceholder().c_str());
}

bool CommunityPane::shownOnScreen() const
{
    return isShowing();
}

void CommunityPane::activate()
{
    // Must be set before fetches can leave, since pumpFetches returns early without it. The ticks
    // started below keep pumping from then on.
    active = true;
    mine.allowPrefetch();
    markStale();
    syncFromHooks(true);
    startTimer(tickMs);
    refresh();
}

// Ends the ticks and closes the gate in pumpFetches. The model keeps its page and filters for the
// next activate.
void CommunityPane::deactivate()
{
    stopTimer();
    active = false;
}

void CommunityPane::timerCallback()
{
    // Share progress is polled before the visibility check below, so a share that changes state is
    // noticed while the pane is hidden.
    if (outward.sharing != nullptr) {
        const auto pill = outward.sharing->shareStatus();
        if (pill.state != shareState || pill.text != shareText) {
            // Acts on entering state 2 or 3, not on each tick spent there: going from 1 to 2 asks
            // for the shares and marks the catalog stale, while a new text within state 2 does
            // neither.
            if ((pill.state == 2 || pill.state == 3) && pill.state != shareState)
                mine.askForShares();
            if (pill.state == 2 && shareState != 2)
                markStale();
            shareState = pill.state;
            shareText = pill.text;
            // The caption's width may have changed, which moves the neighbours in the toolbar too.
            resized();
        }
    }
    if (!shownOnScreen())
        return;
    const auto now = nowMs();
    if (now - lastRefreshMs > staleAfterMs)
        markStale();
    // A typed search waits until its due time. The list token shows whether applying it changed
    // the list; with an equal token there is nothing to send or lay out.
    if (catalog.filters().searchPending() && now >= catalog.filters().searchDueMs()) {
        const auto token = catalog.listToken;
        catalog.applyDueSearch(now);
        if (catalog.listToken != token)
            afterNavigation();
    }
    syncFromHooks(false);
    if (myShares)
        myPage.sync(false);
    pumpFetches();
}

// Async updates coalesce, so several triggers before the message loop gets here cost one pump and
// one refresh.
void CommunityPane::handleAsyncUpdate()
{
    pumpFetches();
    refresh();
}

// Collects the sets whose download state the pane may be showing. An id can occur twice, as a grid
// card and a list row, which is harmless because syncFromHooks puts them into a set.
std::vector<std::string> CommunityPane::watchedIds() const
{
    std::vector<std::string> ids;
    for (const auto& card : grid.cards)
        ids.push_back(card.id);
    if (catalog.layout == CatalogLayout::List)
        ids.insert(ids.end(), catalog.shownIds.begin(), catalog.shownIds.end());
    if (catalog.page == CommunityPage::Detail && !catalog.detailFocus.id().empty())
        ids.push_back(catalog.detailFocus.id());
    if (catalog.page == CommunityPage::Collection) {
        const auto& members = catalog.collection().memberIds();
        ids.insert(ids.end(), members.begin(), members.end());
    }
    return ids;
}

// Copies the world's state into the model and repaints if something differs. With force the local
// ids are read now, otherwise on about every tenth call.
void CommunityPane::syncFromHooks(bool force)
{
    bool changed = false;
    if (outward.account != nullptr) {
        const bool signedIn = outward.account->isSignedIn();
        changed = changed || signedIn != catalog.facts.signedIn();
        catalog.facts.setSignedIn(signedIn);
    }
    if (outward.lanes != nullptr) {
        const auto drum = outward.lanes->recordedDrum();
        if (!logic::sameRecordedDrum(drum, catalog.recordedDrum)) {
            catalog.setRecordedDrum(drum);
            changed = true;
        }
    }
    // Listing the local sets is spread out: from 0 the counter passes 9 on the tenth unforced
    // call. A forced call skips the increment and starts the count anew.
    if ((force || ++syncCounter > 9) && outward.downloads != nullptr) {
        syncCounter = 0;
        auto ids = outward.downloads->localQubIds();
        if (ids != localIds) {
            // Kept as a copy before the set is moved into the facts, since the next comparison
            // needs it.
            localIds = ids;
            catalog.facts.setLocalIds(std::move(ids));
            changed = true;
        }
    }
    if (outward.downloads != nullptr) {
        std::set<std::string> watch;
        for (auto& id : watchedIds())
            watch.insert(std::move(id));
        for (auto& id : catalog.idsToWatch())
            watch.insert(std::move(id));
        // A get that waits to be loaded on a lane stays watched after its card has left the
        // screen, so its end is still seen.
        for (const auto& [id, lane] : gets.waiting())
            watch.insert(id);
        for (const auto& id : watch) {
            const auto view = outward.downloads->downloadView(id);
            const auto known = catalog.downloadStateOf(id);
            if (view.state == known.state && view.progress == known.progress)
                continue;
            catalog.facts.setDownload(id, view);
            // A finished download changes the local sets, so the counter is raised to make the
            // next call read them without waiting its turn.
            if (view.state == logic::DownloadView::InLibrary)
                syncCounter = 10;
            changed = true;
        }
    }
    if (outward.previews != nullptr) {
        const auto key = outward.previews->playingPreviewKey();
        const auto before = previewKey;
        if (outward.previews->isPreviewPlaying()) {
            previewKey = lastPreviewKey = key;
        } else if (!lastPreviewKey.empty() && lastPreviewKey == previewKey) {
            previewKey.clear();
            lastPreviewKey.clear();
        } else {
            // The chosen preview hasn't been heard yet, so its key stays. Pressing A sets
            // previewKey to A while lastPreviewKey is empty, and ticks before the sound starts
            // land here. Once A plays both hold A, and when it stops both are cleared. Choosing B
            // while A plays also keeps B until it starts.
            lastPreviewKey.clear();
        }
        changed = changed || previewKey != before;
    }
    // loadFinishedGets comes first in the condition, because after a true `changed` it would be
    // skipped and finished sets would wait for a later tick.
    if (gets.loadFinishedGets() || changed)
        repaintAll();
}

void CommunityPane::markStale()
{
    // The time is taken here, so each refresh, whatever caused it, starts the staleness interval
    // again.
    lastRefreshMs = nowMs();
    catalog.refreshTick();
}

void CommunityPane::pumpFetches()
{
    // A hidden or inactive pane sends nothing. The wishes stay in the model, and a tick after the
    // pane shows again pumps them.
    if (!active || !shownOnScreen())
        return;
    // The model is asked again after each round, since issuing requests can change what it wants.
    // Six rounds are the limit, so a model that keeps asking can't hold the message thread.
    for (int pass = 0; pass < 6; ++pass) {
        const auto fetches = catalog.pendingFetches();
        if (fetches.empty())
            break;
        for (const auto& fetch : fetches)
            issue(fetch);
    }
    if (outward.myShares != nullptr && catalog.facts.signedIn())
        mine.prefetchShares();
    myPage.pump();
}

// The step after a change of page, filter or layout. Requests go out first, so the refresh draws
// the model as it stands after them, and coverage is reported once the new layout is in place.
void CommunityPane::afterNavigation()
{
    pumpFetches();
    refresh();
    reportCovered();
}

void CommunityPane::refresh()
{
    const auto hint = searchHint();
    // The listener hears of the hint only when its text changes, so frequent refreshes don't
    // disturb the search field.
    if (hint != storedHint) {
        storedHint = hint;
        if (onSearchHint)
            onSearchHint(hint);
    }
    // Captions come before the layout, because layoutToolbar takes the chips' widths after they
    // have been set here.
    updateToolbar();
    resized();
    detail.syncReportDialog();
    repaintAll();
}

void CommunityPane::repaintAll()
{
    repaint();
    gridCanvas.repaint();
    listCanvas.repaint();
    rail.repaint();
    listHeader.repaint();
    if (detail.isVisible())
        detail.repaint();
}

void CommunityPane::selectDrumTab(int tab)
{
    // The clamp to 0..6 matches the seven tabs, and selecting by number keeps the tab order tied
    // to the model's drum filter.
    catalog.selectDrum(static_cast<std::uint8_t>(std::clamp(tab, 0, 6)));
    afterNavigation();
}

void CommunityPane::viewportScrolled(juce::Viewport& viewport)
{
    auto* viewed = viewport.getViewedComponent();
    // Further pages belong to a filtered catalog in Browse; the home view and a collection's page
    // don't load by scrolling.
    if (viewed == nullptr || catalog.isUnfiltered() || catalog.page != CommunityPage::Browse)
        return;
    const int bottom = viewport.getViewPositionY() + viewport.getViewHeight();
    // Goes on when at most loadMoreDistancePx is left below the view. In a canvas 3000 high, a
    // view 600 high at 1800 ends at 2400 and has 600 left.
    if (bottom < viewed->getHeight() - logic::CommunityModel::loadMoreDistancePx)
        return;
    // A further page that failed offline is asked for again by the scroll that the offline line asks for.
    if (catalog.listState == logic::LoadState::Offline && !catalog.shownIds.empty())
        catalog.retryFailed();
    if (catalog.hasMore())
        catalog.askForMore();
    pumpFetches();
}

void CommunityPane::updateToolbar()
{
    // Lit states follow the model without a notification, so updating the toolbar doesn't act like
    // a click.
    for (std::size_t i = 0; i < drumTabs.size(); ++i)
        drumTabs[i]->setToggleState(i == catalog.filters().drum(), juce::dontSendNotification);
    const int wanted = catalog.layout == CatalogLayout::List ? 1 : 0;
    if (viewSwitch.selectedIndex() != wanted) {
        viewSwitch.setSelectedIndex(wanted, false);
        viewSwitch.repaint();
    }
    const auto sortText = "SORT: " + logic::upperAscii(logic::sortLabel(catalog.filters().sort())) + " \xe2\x96\xbe";
    sortChip.setButtonText(juce::String::fromUTF8(sortText.c_str()));
    filtersChip.setButtonText(juce::String::fromUTF8(catalog.filtersLabel().c_str()));
    filtersChip.setToggleState(catalog.filters().hasMinimums(), juce::dontSendNotification);
}

void CommunityPane::updateSharingButton()
{
    const auto pill = outward.sharing != nullptr ? outward.sharing->shareStatus() : logic::ShareStatusPill{};
    sharingButton.setCaption(juce::String::fromUTF8(pill.text.c_str()));
    sharingButton.setLit(pill.state == 1);
    sharingButton.repaint();
    // State 0 has nothing to show, and the list layout gives its toolbar room to the filters chip
    // instead.
    sharingButton.setVisible(pill.state != 0 && catalog.layout != CatalogLayout::List);
    // Remembers what the button shows, which the timer compares with the next status to decide on
    // a new layout.
    shareState = pill.state;
    shareText = pill.text;
}

// Fills the row from the right, so the order of the calls is the order on screen: sharing, share,
// My Shares or filters, sort, then the view switch. The drum tabs get what is left.
void CommunityPane::layoutToolbar(juce::Rectangle<int> row)
{
    const bool gridView = catalog.layout == CatalogLayout::Grid;
    shareButton.setVisible(gridView && outward.sharing != nullptr);
    // Has to run before the visibility test below, as it sets both the visibility and the caption
    // that gives the width.
    updateSharingButton();
    if (sharingButton.isVisible())
        placeAtRight(row, sharingButton, sharingButton.bestWidth());
    mySharesChip.setVisible(gridView && outward.myShares != nullptr);
    filtersChip.setVisible(!gridView);
    if (shareButton.isVisible())
        placeAtRight(row, shareButton, shareButton.bestWidth());
    if (mySharesChip.isVisible())
        placeAtRight(row, mySharesChip, mySharesChip.bestWidth());
    if (filtersChip.isVisible())
        placeAtRight(row, filtersChip, filtersChip.bestWidth());
    sortChip.setVisible(true);
    placeAtRight(row, sortChip, sortChip.bestWidth());
    viewSwitch.setVisible(true);
    placeAtRight(row, viewSwitch, viewSwitch.contentWidth());

    int x = row.getX();
    for (auto& tab : drumTabs) {
        const int width = drumTabWidth(tab->getButtonText(), tab->lane != noAccentLane);
        const bool fits = x + width <= row.getRight();
        tab->setVisible(fits);
        if (fits)
            tab->setBounds(x, row.getY(), width, rowHeight);
        // x moves on for a hidden tab too, so after the first that doesn't fit the later ones stay
        // hidden and no shorter tab slips into its place.
        x += width + 8;
    }
}

void CommunityPane::layoutGrid()
{
    // The retry and share boxes recorded by the last painting belong to the old layout. Clearing
    // them keeps a click from hitting them before the next paint.
    painted = {};
    grid = community::layoutGrid(catalog, gridCanvas.getWidth());
}

// Shows either one covering page or the catalog's parts. Each branch sets the visibility of what
// it doesn't use as well, since the previous layout may have shown it.
void CommunityPane::resized()
{
    const bool covered = isCovered();
    myPage.setVisible(myShares);
    if (myShares)
        myPage.setBounds(getLocalBounds());
    const bool detailShown = catalog.page == CommunityPage::Detail && !myShares;
    detail.setVisible(detailShown);
    if (detailShown)
        detail.setBounds(getLocalBounds());
    auto hideToolbar = [this] {
        for (auto& tab : drumTabs)
            tab->setVisible(false);
        for (juce::Component* c : std::initializer_list<juce::Component*>{&viewSwitch, &sortChip, &filtersChip,
                                                                          &mySharesChip, &shareButton, &sharingButton})
            c->setVisible(false);
    };
    if (covered) {
        hideToolbar();
        for (juce::Component* c :
             std::initializer_list<juce::Component*>{&gridView, &listView, &rail, &listHeader, &backPill})
            c->setVisible(false);
        // Empty areas leave no stale panel or chip row behind, and the rest of the layout is
        // skipped until the page is uncovered.
        gridArea = listArea = chipRow = {};
        return;
    }

    // Leaves 6 at the left, right and bottom and nothing at the top.
    const juce::Rectangle<int> area{6, 0, std::max(0, getWidth() - 12), std::max(0, getHeight() - 6)};
    const bool collectionPage = catalog.page == CommunityPage::Collection;
    backPill.setVisible(collectionPage);
    int y = 0;
    chipRow = {};
    if (collectionPage) {
        hideToolbar();
        // The same band of 56 that getAllBounds uses, so the 32 high back pill at y 12 and the 34
        // high GET ALL at y 11 share one centre line.
        const int band = std::min(area.getHeight(), 56);
        const int width = static_cast<int>(std::ceil(textWidth("Community", backPillType))) + 48;
        const int overflow = std::max(0, width - area.getWidth());
        backPill.setBounds(6 - overflow / 2, (band - 32) / 2, width, 32);
        y = band + gapAfterRow;
    } else {
        layoutToolbar({6, 0, area.getWidth(), std::min(area.getHeight(), rowHeight)});
        // The toolbar ends at 28 and the gap brings y to 40. With a chip row of 26 and its gap of
        // 8 the content starts at 74.
        y = std::min(area.getHeight(), rowHeight) + gapAfterRow;
        if (!catalog.isUnfiltered()) {
            const int h = std::min(std::max(0, area.getBottom() - y), chipRowHeight);
            chipRow = {6, y, area.getWidth(), h};
            y += h + 8;
        }
    }
    const int remaining = std::max(0, area.getBottom() - y);
    const bool listLayout = !collectionPage && catalog.layout == CatalogLayout::List;
    gridView.setVisible(!listLayout);
    rail.setVisible(!listLayout && !collectionPage);
    listHeader.setVisible(listLayout);
    listView.setVisible(listLayout);

    if (listLayout) {
        // The header and the view sit 1 inside the panel so that its outline stays uncovered. With
        // 500 remaining the header takes 38 and the list 500 - 2 - 38 - 8 = 452.
        const int headerHeight = std::max(0, std::min(remaining - 2, listHeaderHeight));
        listHeader.setBounds(7, y + 1, std::max(0, area.getWidth() - 2), headerHeight);
        listView.setBounds(7, y + 1 + headerHeight, std::max(0, area.getWidth() - 2),
                           std::max(0, remaining - 2 - headerHeight - 8));
        listArea = {6, y, area.getWidth(), remaining};
        gridArea = {};
        listCanvas.setSize(std::max(0, listView.getWidth() - scrollBarWidth),
                           listCanvasHeight(catalog, listView.getHeight()));
        // The grid is laid out behind the list as well, because watchedIds reads its cards in both
        // layouts.
        layoutGrid();
    } else {
        int width = area.getWidth();
        if (!collectionPage) {
            const int rw = std::min(area.getWidth(), railWidth);
            rail.setBounds(area.getRight() - rw, y, rw, remaining);
            // The rail takes its width first. A pane 1000 wide has an area of 988, less 336 for
            // the rail and 12 for the gap, which leaves the grid 640.
            width = std::max(0, width - rw - gapAfterRow);
        }
        gridArea = {6, y, width, remaining};
        listArea = {};
        gridView.setBounds(7, y + 1, std::max(0, width - 2), std::max(0, remaining - 2 - 8));
        // The width is set before layoutGrid, which reads it, and the height after, since it
        // follows from the cards. The scroll bar's width is taken off whether or not the bar
        // shows, so the columns don't shift when it appears.
        gridCanvas.setSize(std::max(0, gridView.getWidth() - scrollBarWidth), gridCanvas.getHeight());
        layoutGrid();
        gridCanvas.setSize(gridCanvas.getWidth(), std::max(gridView.getHeight(), grid.contentHeight()));
    }
    repaint();
}

juce::Rectangle<int> CommunityPane::getAllArea() const
{
    return getAllBounds(catalog, getWidth(), getHeight());
}

void CommunityPane::paint(juce::Graphics& g)
{
    if (isCovered())
        return;
    // The panels are painted by the pane, behind the scroll views, because a child's own painting
    // is clipped to its bounds and would cut off the shadow.
    auto panel = [&g](juce::Rectangle<int> r) {
        const auto rf = r.toFloat();
        paintSoftShadow(g, rf, Theme::cardRadius);
        fillAndStroke(g, rf, Theme::cardRadius, themeColour(ThemeColour::backgroundAlt),
                      themeColour(ThemeColour::outline));
    };
    if (gridView.isVisible())
        panel(gridArea);
    if (rail.isVisible())
        panel(rail.getBounds());
    if (listView.isVisible())
        panel(listArea);
    if (catalog.page == CommunityPage::Collection)
        paintCollectionHeader(g, catalog, backPill.getRight(), getAllArea());
    else if (catalog.page == CommunityPage::Browse && !catalog.isUnfiltered())
        paintChipRow(g, layoutChipRow(catalog, chipRow), chipRow);
}

bool CommunityPane::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Plain Escape alone is handled; returning false lets other keys travel on to the parent.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    // My Shares is tested first, because it lies over whatever page the catalog is on.
    if (myShares) {
        closeMyShares();
        return true;
    }
    if (catalog.page != CommunityPage::Collection)
        return false;
    catalog.closeCollection();
    afterNavigation();
    return true;
}

// Children take their own clicks, so this serves what the pane paints itself: GET ALL on a
// collection's page and the chip row in a filtered catalog.
void CommunityPane::mouseDown(const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    if (catalog.page == CommunityPage::Collection) {
        if (getAllArea().contains(point))
            pressGetAll();
        return;
    }
    if (catalog.page != CommunityPage::Browse || catalog.isUnfiltered())
        return;
    const auto hit = chipRowHitAt(layoutChipRow(catalog, chipRow), point);
    if (hit.kind == ChipRowHit::Kind::Clear)
        clearAllFilters();
    else if (hit.kind == ChipRowHit::Kind::Chip)
        clearChipRowFilter(hit.filter);
}

void CommunityPane::clearChipRowFilter(logic::MinimumFilter filter)
{
    // A minimum of 0 is no minimum, so the filter's chip goes away with the next layout.
    catalog.setMinimum(filter, 0);
    afterNavigation();
}

void CommunityPane::clearAllFilters()
{
    catalog.clearFilters();
    // The search is cleared with the filters, so the search field has to be emptied too or it
    // would show a text that no longer applies.
    if (onSearchTextSet)
        onSearchTextSet({});
    afterNavigation();
}

void CommunityPane::gridClick(juce::Point<int> point)
{
    // Cards are hit by the last layout, the retry and share boxes by the last painting, so the
    // point must be in canvas coordinates.
    applyHit(gridHitAt(grid, catalog, point, painted.retry, painted.share));
}

void CommunityPane::listClick(juce::Point<int> point)
{
    applyHit(listHitAt(catalog, listCanvas.getWidth(), point, painted));
}

// Carries out a hit from the grid or the list. Hits that change the catalog end in
// afterNavigation; sharing, previews and gets go their own ways.
void CommunityPane::applyHit(const GridHit& hit)
{
    using Kind = GridHit::Kind;
    switch (hit.kind) {
    case Kind::Retry:
        catalog.retryFailed();
        afterNavigation();
        return;
    case Kind::Share:
        if (outward.sharing != nullptr)
            outward.sharing->shareQub();
        return;
    case Kind::SeeAllTrending:
        catalog.showAllTrending();
        afterNavigation();
        return;
    case Kind::SeeAllMatches:
        catalog.showAllMatches();
        afterNavigation();
        return;
    case Kind::Audition: togglePreview(hit.key); return;
    // False asks for the set without loading it on a lane.
    case Kind::Get: pressGet(hit.id, false); return;
    case Kind::Open:
        catalog.openDetail(hit.id);
        afterNavigation();
        return;
    case Kind::Nothing: return;
    }
}

// Sets the key at once, so the button answers before the preview is heard; syncFromHooks later
// clears it when the playing ends. Pressing the chosen key again stops it, and another key
// replaces it.
void CommunityPane::togglePreview(const std::string& key)
{
    if (!previewKey.empty() && previewKey == key) {
        if (outward.previews != nullptr)
            outward.previews->stopPreview();
        previewKey.clear();
    } else {
        if (outward.previews != nullptr)
            outward.previews->playPreview(key);
        previewKey = key;
    }
    repaintAll();
}

void CommunityPane::pressShare(juce::Component* anchor)
{
    if (outward.sharing == nullptr)
        return;
    auto* target = anchor != nullptr ? anchor : this;
    makeShareMenu().showMenuAsync(edit::menuOptionsFor(*target), [pane = SafePointer<CommunityPane>(this)](int result) {
        // The menu answers after this call has returned, when the pane may be gone or its hooks
        // replaced, so both are tested again.
        if (pane == nullptr || pane->outward.sharing == nullptr)
            return;
        if (result == shareOneItem)
            pane->outward.sharing->shareQub();
        else if (result == shareFolderItem)
            pane->outward.sharing->shareFolder();
    });
}

void CommunityPane::showSortMenu()
{
    auto menu = makeSortMenu(catalog);
    menu.menu.showMenuAsync(edit::menuOptionsFor(sortChip),
                            [pane = SafePointer<CommunityPane>(this), keys = std::move(menu.keys)](int result) {
                                const auto it = keys.find(result);
                                if (pane != nullptr && result > 0 && it != keys.end())
                                    pane->applySortChoice(it->second);
                            });
}

void CommunityPane::showFiltersMenu()
{
    auto menu = makeFilterMenu(catalog);
    menu.menu.showMenuAsync(edit::menuOptionsFor(filtersChip),
                            [pane = SafePointer<CommunityPane>(this), choices = std::move(menu.choices)](int result) {
                                const auto it = choices.find(result);
                                if (pane != nullptr && result > 0 && it != choices.end())
                                    pane->applyFilterChoice(it->second.first, it->second.second);
                            });
}

void CommunityPane::applySortChoice(std::uint8_t key)
{
    catalog.setSort(key);
    afterNavigation();
}

void CommunityPane::applyFilterChoice(logic::MinimumFilter filter, std::uint32_t value)
{
    catalog.setMinimum(filter, value);
    afterNavigation();
}

} // namespace bt6::ui::community
