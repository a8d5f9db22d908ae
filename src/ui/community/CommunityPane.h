#pragma once

#include "ui/community/CatalogFetcher.h"
#include "ui/community/ChipRow.h"
#include "ui/community/CommunityHooks.h"
#include "ui/community/GetRequests.h"
#include "ui/community/GridLayout.h"
#include "ui/community/ListView.h"
#include "ui/community/PaneCanvases.h"
#include "ui/community/detail/CommunityDetail.h"
#include "ui/community/logic/CommunityModel.h"
#include "ui/community/logic/MySharesModel.h"
#include "ui/community/myshares/MySharesPage.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6Chip.h"
#include "ui/widgets/buttons/PillButtons.h"
#include "ui/widgets/choices/B6SegmentGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace bt6::ui::community {

/// The community browser of the library page: drum tabs, sort and filters, the home grid with its collections
/// rail, the filtered grid or list, a collection's page and, over all of it, the page of one set. It reaches
/// everything outside through the interfaces of its hooks and learns the editor's state by polling them every 100 ms
/// while shown.
/// Fetch answers go into the model and trigger one update per batch. Message thread.
class CommunityPane : public juce::Component, public juce::Timer, public juce::AsyncUpdater {
public:
    static constexpr int tickMs = 100;
    static constexpr std::uint64_t staleAfterMs = 299999;

    CommunityPane();
    ~CommunityPane() override;

    /// Replaces the hooks (the detail page sees the new ones through its reference), then polls them and refreshes.
    void setHooks(CommunityHooks);
    CommunityHooks& hooks() noexcept { return outward; }
    logic::CommunityModel& model() noexcept { return catalog; }
    const logic::CommunityModel& model() const noexcept { return catalog; }

    CommunityDetail& detailPage() noexcept { return detail; }
    MySharesPage& mySharesPage() noexcept { return myPage; }

    /// Lays the page of the user's own shares over the pane and asks for its lists.
    void openMyShares();
    void closeMyShares();
    /// The user signed in to the store: what wanted a sign-in is asked for again.
    void accountSignedIn();
    bool showsMyShares() const noexcept { return myShares; }

    juce::String searchHint() const;
    void syncFromHooks(bool force);
    /// Asks for fresh lists.
    void markStale();
    void pumpFetches();
    /// Pumps, refreshes and reports whether the detail page started or stopped covering the pane.
    void afterNavigation();
    void refresh();
    void repaintAll();
    /// Set by the library page while it shows the pane: starts afresh and polls every 100 ms.
    void activate();
    void deactivate();
    bool isActive() const noexcept { return active; }
    bool isCovered() const noexcept { return catalog.page == logic::CommunityPage::Detail || myShares; }

    // Toolbar actions.
    void selectDrumTab(int tab);
    void showSortMenu();
    void showFiltersMenu();
    void applySortChoice(std::uint8_t key);
    void applyFilterChoice(logic::MinimumFilter filter, std::uint32_t value);
    void pressShare(juce::Component* anchor);
    void pressGetAll() { gets.pressGetAll(); }
    void pressGet(const std::string& id, bool loadAfter) { gets.pressGet(id, loadAfter); }
    void togglePreview(const std::string& key);
    void viewportScrolled(juce::Viewport&);

    // Answers.
    void issue(const logic::CommunityModel::Fetch& fetch) { fetcher.issue(fetch); }
    void applyCatalogAnswer(logic::CommunityModel::FetchKind kind, std::uint64_t serial,
                            const cs::CommunityStatus& status, const cs::CatalogPage& page)
    {
        fetcher.applyCatalogAnswer(kind, serial, status, page);
    }
    void applyMatchSetAnswer(std::uint64_t serial, const cs::CommunityStatus& status, const cs::MatchSet& set)
    {
        fetcher.applyMatchSetAnswer(serial, status, set);
    }
    void applyDetailAnswer(const std::string& id, const cs::CommunityStatus& status, const cs::QubDetail& answer)
    {
        fetcher.applyDetailAnswer(id, status, answer);
    }
    void applyCollectionAnswer(std::uint64_t serial, const cs::CommunityStatus& status, const cs::CollectionPage& page)
    {
        fetcher.applyCollectionAnswer(serial, status, page);
    }
    void applyGetAllAnswer(const cs::CommunityStatus& status, const std::vector<std::string>& ids)
    {
        gets.applyGetAllAnswer(status, ids);
    }

    // Views and what they were last painted with.
    const GridLayout& gridLayout() const noexcept { return grid; }
    const std::string& playingPreviewKey() const noexcept { return previewKey; }
    const std::map<std::string, std::int32_t>& waitingGets() const noexcept { return gets.waiting(); }
    juce::Rectangle<int> chipRowBounds() const noexcept { return chipRow; }
    juce::Rectangle<int> getAllArea() const;
    /// The grid's click at a point of its canvas; the list's likewise.
    void gridClick(juce::Point<int>);
    void listClick(juce::Point<int>);

    std::function<void()> onFullPageChanged;
    std::function<void(const juce::String&)> onSearchTextSet;
    std::function<void(const juce::String&)> onSearchHint;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    std::array<std::unique_ptr<widgets::B6Chip>, 7> drumTabs;
    widgets::B6SegmentGroup viewSwitch{{"GRID", "LIST"}, widgets::B6SegmentGroup::Style::Standard, "Grid or list"};
    widgets::B6Chip sortChip{"SORT"};
    widgets::B6Chip filtersChip{"FILTERS"};
    widgets::B6Chip mySharesChip{"MY SHARES"};
    widgets::B6Button shareButton{"+ SHARE A QUB"};
    widgets::B6Button sharingButton{"SHARING"};
    widgets::B6BackPill backPill{"Community", "Back to the Community"};
    GridCanvas gridCanvas{*this, painted};
    ScrollView gridView;
    RailView rail{*this};
    ListHeaderView listHeader{*this};
    ListCanvas listCanvas{*this, painted};
    ScrollView listView;

private:
    /// Where the grid or the list last painted its buttons.
    ListBoxes painted;

    void updateToolbar();
    void updateSharingButton();
    void layoutToolbar(juce::Rectangle<int> row);
    void layoutGrid();
    std::vector<std::string> watchedIds() const;
    bool shownOnScreen() const;
    void clearChipRowFilter(logic::MinimumFilter filter);
    void clearAllFilters();
    void wireDetailPage();
    void wireMySharesPage();
    void reportCovered();
    void applyHit(const GridHit&);

    logic::CommunityModel catalog;
    CommunityHooks outward;
    CatalogFetcher fetcher{catalog, outward, [this] { triggerAsyncUpdate(); }};
    GetRequests gets{catalog, outward, [this] { afterNavigation(); }};
    bool active = false;
    bool fullPage = false;
    std::int32_t syncCounter = 0;
    std::set<std::string> localIds;
    std::string previewKey;
    std::string lastPreviewKey;
    juce::String storedHint;
    std::uint8_t shareState = 0;
    std::string shareText;
    GridLayout grid;
    juce::Rectangle<int> gridArea, listArea, chipRow;
    std::uint64_t lastRefreshMs = 0;
    bool myShares = false;
    bool openedFromMyShares = false;
    logic::MySharesModel mine;
    MySharesPage myPage{mine, outward};
    CommunityDetail detail{catalog, outward};
};

} // namespace bt6::ui::community
