#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/logic/MySharesModel.h"
#include "ui/community/myshares/MySharesExchange.h"
#include "ui/community/myshares/MySharesTable.h"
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
/// own: it mirrors the my-shares model, and its exchange carries out the requests the model wants through the hooks
/// and hands every answer back. Message thread.
class MySharesPage : public juce::Component, private MySharesTable::Owner, private MySharesExchange::Owner {
public:
    static constexpr int rowHeight = MySharesTable::rowHeight;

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

    void refresh() override;
    /// Reads the sign-in, the clock and the rows' downloads (and, when forced, local versions) through the hooks.
    void sync(bool force) { exchange.sync(force); }
    /// Issues every request the model wants.
    void pump() { exchange.pump(); }
    void refreshAndNotify() override;

    void askUnshare(const std::string& id, bool isCollection) override;
    void askDelete(const std::string& id, bool isCollection) override;
    void confirmUnshare();
    void confirmDelete();
    void saveHandle();
    void beginHandleEdit();
    void cancelHandleEdit();
    void fixIt(const std::string& id) override;
    void showDetails(const std::string& id) override;
    void contactSupport(const std::string& id) override;
    void shareTheFix();

    bool hasNotice() const;
    juce::Rectangle<int> tableFrame() const;
    juce::Rectangle<int> noticeArea() const;
    void askSignIn() override;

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
    MySharesTable table; ///< made before the members it shares with the page
    ScrollView scrollView;
    UnshareDialog unshareDialog{"UNSHARE", "Unshare"};
    UnshareDialog deleteDialog{"DELETE", "Delete"};

private:
    bool offersSupport() const override;
    void openQub(const std::string& id) override;
    void openCollection(const std::string& id) override;
    void mineLoaded() override;
    void loadMoreIfNeeded();
    void mirrorDialog(UnshareDialog&, bool pending, const std::string& title, const std::string& body,
                      const std::string& note, bool busy);

    void paintStatsHeader(juce::Graphics&);
    void paintNotice(juce::Graphics&, const logic::ShareNotice&);

    logic::MySharesModel& shares;
    CommunityHooks& hooks;
    MySharesExchange exchange{*this, shares, hooks};
    juce::StringArray tabLabels;
    juce::Rectangle<int> innerFrame, headerBox, footerBox;
};

} // namespace bt6::ui::community
