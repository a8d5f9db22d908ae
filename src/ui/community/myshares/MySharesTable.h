#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/logic/MySharesModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// The table of the my-shares page: the rows of the chosen list, or its empty, loading or failed state with its
/// button, the row menus and the row actions. It paints from the my-shares model and reaches the page through its
/// owner interface. Message thread.
class MySharesTable : public juce::Component {
public:
    static constexpr int rowHeight = 54;

    /// What the table asks of the page that holds it.
    class Owner {
    public:
        virtual ~Owner() = default;
        /// The page mirrors the model again and its owner issues the requests that are due.
        virtual void refreshAndNotify() = 0;
        virtual void askSignIn() = 0;
        /// A support address is set: without one, no CONTACT SUPPORT is offered.
        virtual bool offersSupport() const = 0;
        virtual void fixIt(const std::string& id) = 0;
        virtual void showDetails(const std::string& id) = 0;
        virtual void contactSupport(const std::string& id) = 0;
        virtual void askUnshare(const std::string& id, bool isCollection) = 0;
        virtual void askDelete(const std::string& id, bool isCollection) = 0;
        virtual void openQub(const std::string& id) = 0;
        virtual void openCollection(const std::string& id) = 0;
    };

    /// The model and hooks are the page's and outlive the table.
    MySharesTable(Owner&, logic::MySharesModel&, CommunityHooks&);

    // Row geometry, in table coordinates.
    std::vector<juce::Rectangle<int>> columnLayout(juce::Rectangle<int> row) const;
    int rowCount() const;
    /// The chosen list has an answer with rows to show.
    bool listShowsRows() const;
    juce::Rectangle<int> menuButtonBounds(juce::Rectangle<int> row) const;
    juce::Rectangle<int> actionButtonBounds(juce::Rectangle<int> row) const;
    const core::store::community::AccountListRow* accountRow(int index) const;
    juce::Rectangle<int> statusPillBounds(int index) const;
    /// The state panel's button as last painted, empty when none shows. Tests read it.
    const juce::String& stateButtonLabel() const noexcept { return stateButtonText; }

    /// The titles of the chosen list's columns, over a header of the table's width.
    void paintColumnHeader(juce::Graphics&, juce::Rectangle<int> header) const;

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    const core::store::community::MineRow* rowOfEntry(const logic::MySharesModel::Row&) const;
    void paintRows(juce::Graphics&, juce::Rectangle<int> clip);
    void paintState(juce::Graphics&, juce::Rectangle<int> box);
    void paintSharedRow(juce::Graphics&, juce::Rectangle<int> row, const logic::MySharesModel::Row&);
    void paintAccountRow(juce::Graphics&, int index, juce::Rectangle<int> row,
                         const core::store::community::AccountListRow&);
    void click(juce::Point<int> at);
    void clickSharedRow(const logic::MySharesModel::Row&, juce::Rectangle<int> row, juce::Point<int> at);
    void clickAccountRow(int index, juce::Point<int> at);
    void showRowMenu(const logic::MySharesModel::Row&, juce::Rectangle<int> box);

    Owner& owner;
    logic::MySharesModel& shares;
    CommunityHooks& hooks;
    int hoverRow = -1;
    juce::Rectangle<int> stateButtonBox;
    juce::String stateButtonText;
};

} // namespace bt6::ui::community
