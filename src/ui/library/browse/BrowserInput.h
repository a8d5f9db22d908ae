#pragma once

#include "ui/library/browse/BrowserState.h"
#include "ui/library/browse/Crumbs.h"
#include "ui/library/browse/Entry.h"
#include "ui/library/browse/ListScroll.h"
#include "ui/library/browse/PaneInput.h"
#include "ui/library/browse/RowTag.h"
#include "ui/library/model/ListPreview.h"
#include "ui/widgets/sets/QubDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace bt6::ui::library::browse {

/// What the file browser's input asks of its pane.
class BrowserInputOwner {
public:
    virtual ~BrowserInputOwner() = default;

    virtual PaneView paneView() const = 0;
    /// Lays the breadcrumbs out for the pane's width, as the next paint will.
    virtual void layoutCrumbs() = 0;
    /// Back, Forward, Up, or the places menu of the compact layout.
    virtual void navButtonClick(int button) = 0;
    virtual void importClick() = 0;
    virtual void sortPillClick(juce::Rectangle<int> pill) = 0;
    virtual void crumbClick(int index) = 0;
    virtual void placeClick(int index) = 0;
    /// `listX` from the list's left edge.
    virtual void headerClick(int listX) = 0;
    virtual void showContextMenu(juce::Point<int> screenPoint) = 0;
    /// The list scrolled: the offset is stored, the twin follows and the scrollbar shows.
    virtual void scrolled() = 0;
    /// The selection or the reveal changed: the twin follows and the selected file is announced.
    virtual void selectionChanged() = 0;
    virtual std::optional<UpdateTag> updateTagFor(const Entry&) const = 0;
    virtual void updateClicked(const std::string& path) = 0;
    /// Opens a folder row or hands a file row to the owner.
    virtual void activate(int index, logic::ListPreviewGesture) = 0;
    /// Hands a file to the owner without touching the listing.
    virtual void activateFile(const std::string& path, logic::ListPreviewGesture) = 0;
    virtual void stepFocus(int delta, bool extend) = 0;
    virtual void goUp() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
};

/// The file browser under the mouse and the keyboard: what a press hits, the hovered row, crumb and button with their
/// tooltips and hover names, the drag of a file out, whose release activates it, and the keys. Message thread.
class BrowserInput {
public:
    struct Parts {
        juce::Component& pane;
        juce::SettableTooltipClient& tooltips;
        BrowserInputOwner& owner;
        TwinState& shared;
        const std::vector<Entry>& listed;
        const std::vector<CrumbBox>& crumbs;
        ListScroll& listScroll;
        logic::QubDragStarter& dragStarter;
        const bool& compact;
        const bool& matchColumn;
    };

    explicit BrowserInput(Parts parts) : parts(parts) {}

    void mouseMove(const juce::MouseEvent&);
    void mouseEnter();
    void mouseExit();
    void mouseDown(const juce::MouseEvent&);
    void mouseDrag(const juce::MouseEvent&);
    void mouseUp();
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&);
    bool keyPressed(const juce::KeyPress&);

    /// Drops the click that a release would have activated.
    void forgetPendingClick() noexcept { pendingClick = {}; }
    /// The rows now under the pointer are others: no row or crumb is hovered.
    void forgetHoveredRow() noexcept { hovering.crumb = hovering.row = -1; }

    const PaneHover& hover() const noexcept { return hovering; }
    /// The pointer is over the pane.
    bool isHovered() const noexcept { return hovered; }

private:
    /// A selection as it was before a press changed it.
    struct SelectionSnapshot {
        RowSelection selection;
        std::string revealPath;
    };

    /// A press on a file row that armed a drag; the release activates it.
    struct PendingClick {
        int index = -1;
        std::string path;
        bool armed = false;
    };

    void rowClick(const juce::MouseEvent&, const PaneTarget&);
    bool beginQubDrag(int index, SelectionSnapshot);
    void firePendingClick();
    void updateHoverName();

    Parts parts;
    PaneHover hovering;
    bool hovered = false;
    PendingClick pendingClick;
};

} // namespace bt6::ui::library::browse
