#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/logic/MySharesModel.h"
#include "ui/community/myshares/UnshareDialog.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/PillButtons.h"
#include "ui/widgets/choices/B6SegmentGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// The page that the community pane lays over its catalog for the user's own shares: the profile card with the
/// handle and the share figures, the SHARED, GOT and LIKED tabs, a notice for the first share that needs attention
/// and the table of the chosen list, with the unshare and delete confirmations over it. It keeps no list of its
/// own: it mirrors the my-shares model, carries out the requests the model wants through the hooks and hands every
/// answer back. Message thread.
class MySharesPage : public juce::Component {
public:
    static constexpr int rowHeight = 54;

    /// The rows of the table; it hands paint and clicks to the page.
    class Table : public juce::Component {
    public:
        explicit Table(MySharesPage& owner);
        void paint(juce::Graphics&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseMove(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        int hoverRow = -1;

    private:
        MySharesPage& page;
    };

    /// A viewport that says when its visible area moved.
    class ScrollView : public juce::Viewport {
    public:
        void visibleAreaChanged(const juce::Rectangle<int>&) override;
        std::function<void()> onVisibleAreaChanged;
    };

    MySharesPage(logic::MySharesModel&, CommunityHooks&);
    ~MySharesPage() override;

    std::function<void()> onBack;
    /// After every change of state, so that the owner issues the requests that are due.
    std::function<void()> onChanged;
    std::function<void(juce::Component& anchor)> onShare;
    std::function<void(std::string id)> onOpenQub;
    std::function<void(std::string id)> onOpenCollection;
    /// The my-shares list arrived, or a new handle was saved.
    std::function<void()> onMineLoaded;

    void refresh();
    /// Reads the sign-in, the clock and the rows' downloads (and, when forced, local versions) through the hooks.
    void sync(bool force);
    /// Issues every request the model wants.
    void pump();
    void refreshAndNotify();

    void askUnshare(const std::string& id, bool isCollection);
    void askDelete(const std::string& id, bool isCollection);
    void confirmUnshare();
    void confirmDelete();
    void saveHandle();
    void beginHandleEdit();
    void cancelHandleEdit();
    void fixIt(const std::string& id);
    void showDetails(const std::string& id);
    void contactSupport(const std::string& id);
    void shareTheFix();

    // Row geometry, in table coordinates.
    std::vector<juce::Rectangle<int>> columnLayout(juce::Rectangle<int> row) const;
    int rowCount() const;
    juce::Rectangle<int> menuButtonBounds(juce::Rectangle<int> row) const;
    juce::Rectangle<int> actionButtonBounds(juce::Rectangle<int> row) const;
    const core::store::community::AccountListRow* accountRow(int index) const;
    juce::Rectangle<int> statusPillBounds(int index) const;
    bool hasNotice() const;
    juce::Rectangle<int> tableFrame() const;
    juce::Rectangle<int> noticeArea() const;

    // The table, painted and clicked through `Table`.
    void paintTable(juce::Graphics&, juce::Rectangle<int> clip);
    void tableClick(int x, int y);
    void askSignIn();
    void showRowMenu(const logic::MySharesModel::Row&, juce::Rectangle<int> box);
    /// The state panel's button as last painted, empty when none shows. Tests read it.
    const juce::String& stateButtonLabel() const noexcept { return stateButtonText; }

    logic::MySharesModel& model() noexcept { return shares; }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    widgets::B6BackPill backPill{"Community", "Back to the Community"};
    std::unique_ptr<widgets::B6SegmentGroup> tabs;
    widgets::B6Button shareButton{"+ SHARE A QUB"};
    widgets::B6Button profileButton{"EDIT PROFILE"};
    juce::TextEditor handleEditor;
    widgets::B6Button saveButton{"SAVE", widgets::B6Button::Variant::Primary};
    widgets::B6Button cancelButton{"CANCEL"};
    widgets::B6Button fixButton{"FIX IT", widgets::B6Button::Variant::Primary};
    widgets::B6Button shareFixButton{"SHARE THE FIX"};
    widgets::B6Button detailsButton{"DETAILS"};
    widgets::B6Button supportButton{"CONTACT SUPPORT"};
    Table table{*this};
    ScrollView scrollView;
    UnshareDialog unshareDialog{"UNSHARE", "Unshare"};
    UnshareDialog deleteDialog{"DELETE", "Delete"};

private:
    void issue(const logic::MySharesModel::Fetch&);
    void applyMineAnswer(std::uint64_t token, const core::store::community::CommunityStatus&,
                         core::store::community::MineAnswer);
    void applyListAnswer(std::uint8_t kind, std::uint64_t token, const core::store::community::CommunityStatus&,
                         core::store::community::AccountListPage);
    void applyUnshareAnswer(const logic::UnsharePrompt&, const core::store::community::CommunityStatus&);
    void applyDeleteAnswer(const logic::DeletePrompt&, const core::store::community::CommunityStatus&);
    void applyHandleAnswer(const core::store::community::CommunityStatus&, const std::string& storedHandle);
    void loadMoreIfNeeded();
    void mirrorDialog(UnshareDialog&, bool pending, const std::string& title, const std::string& body,
                      const std::string& note, bool busy);
    bool listShowsRows() const;
    /// A support address is set: without one, no CONTACT SUPPORT is offered.
    bool offersSupport() const;
    const core::store::community::MineRow* rowOfEntry(const logic::MySharesModel::Row&) const;

    void paintStatsHeader(juce::Graphics&);
    void paintNotice(juce::Graphics&, const logic::ShareNotice&);
    void paintColumnHeader(juce::Graphics&, juce::Rectangle<int> header);
    void paintTableState(juce::Graphics&, juce::Rectangle<int> box);
    void paintSharedRow(juce::Graphics&, juce::Rectangle<int> row, const logic::MySharesModel::Row&);
    void paintAccountRow(juce::Graphics&, int index, juce::Rectangle<int> row,
                         const core::store::community::AccountListRow&);

    logic::MySharesModel& shares;
    CommunityHooks& hooks;
    int syncCounter = 0;
    juce::StringArray tabLabels;
    juce::Rectangle<int> stateButtonBox;
    juce::String stateButtonText;
    juce::Rectangle<int> innerFrame, headerBox, footerBox;
};

} // namespace bt6::ui::community
