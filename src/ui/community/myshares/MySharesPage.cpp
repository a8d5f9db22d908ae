/*
 * Shows the my-shares page and turns clicks and keys into changes of the model. Handlers change
 * the model first; refresh() then copies it into the tabs, buttons, editor and dialogs and lays
 * the page out again, and onChanged lets the owner issue requests that are due. Confirmed
 * unshares, deletes and handles leave through the exchange, whose answers come back as refreshes.
 * Layout depends on which buttons are visible, and painting on the rectangles and button positions
 * that layout leaves behind, so the order is visibility, resized(), paint.
 */
#include "ui/community/myshares/MySharesPage.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/community/PlainEscape.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using logic::MySharesModel;
using logic::MyTab;

constexpr TypeSpec backPillType = type::button;
constexpr TypeSpec titleType = type::tab;
constexpr TypeSpec editorType = type::heading;
constexpr TypeSpec footerType = type::bodySmall;
constexpr TypeSpec capsType = type::caps;
constexpr TypeSpec noticeTitleType = type::bodyStrong;
constexpr int handleEditorLimit = 128; ///< characters; the model checks the 32 that count
// loadMoreMargin is the distance from the table's lower end, in pixels, within which the next page
// of a list is asked for.
constexpr int headerHeight = 38, footerHeight = 40, scrollBarWidth = 8, loadMoreMargin = 162;

const char* const footerText =
    "Sharing a new version keeps its gets and likes, and everyone who got it sees UPDATE AVAILABLE.";

using core::utf8;

} // namespace

// The viewport calls this for scrolling and also when the size of the view or the table changes,
// so the callback can run in the middle of resized().
void MySharesPage::ScrollView::visibleAreaChanged(const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}

MySharesPage::MySharesPage(logic::MySharesModel& model, CommunityHooks& outward)
    : table(*this, model, outward), shares(model), hooks(outward)
{
    setNameAndTitle(*this, "My Shares");
    setWantsKeyboardFocus(true);

    backPill.onClick = [this] {
        if (onBack)
            onBack();
    };
    addAndMakeVisible(backPill);

    tabs = std::make_unique<widgets::B6SegmentGroup>(juce::StringArray{"SHARED", "GOT", "LIKED"},
                                                     widgets::B6SegmentGroup::Style::Standard, "My Shares tabs");
    tabs->setFitToText(true);
    tabs->onSelect = [this](int index) {
        // The segment index is cast to MyTab here and back to an index in refresh(), so the order
        // of the labels must match the values of MyTab. The clamp keeps the cast within the three
        // tabs.
        shares.selectTab(static_cast<MyTab>(std::clamp(index, 0, 2)));
        refresh();
        if (onChanged)
            onChanged();
    };
    addAndMakeVisible(*tabs);

    shareButton.setLit(true);
    shareButton.onClick = [this] {
        if (onShare)
            onShare(shareButton);
    };
    addAndMakeVisible(shareButton);
    profileButton.onClick = [this] { beginHandleEdit(); };
    addAndMakeVisible(profileButton);

    handleEditor.setTitle("Handle");
    handleEditor.setFont(makeFont(editorType));
    handleEditor.setJustification(juce::Justification::centredLeft);
    handleEditor.setInputRestrictions(handleEditorLimit);
    handleEditor.setColour(juce::TextEditor::backgroundColourId, themeColour(ThemeColour::well));
    handleEditor.setColour(juce::TextEditor::textColourId, themeColour(ThemeColour::textStrong));
    handleEditor.setColour(juce::TextEditor::outlineColourId, themeColour(ThemeColour::outline));
    handleEditor.setColour(juce::TextEditor::focusedOutlineColourId, themeColour(ThemeColour::outlineHover));
    handleEditor.setColour(juce::CaretComponent::caretColourId, themeColour(ThemeColour::accent));
    handleEditor.setTextToShowWhenEmpty("Your handle", themeColour(ThemeColour::textMuted));
    // The message under the editor is painted by the page itself, not by a child component, so a
    // change of it needs a repaint of the page but no new layout.
    handleEditor.onTextChange = [this] {
        if (shares.editHandle(handleEditor.getText().toStdString()))
            repaint();
    };
    handleEditor.onReturnKey = [this] { saveHandle(); };
    handleEditor.onEscapeKey = [this] { cancelHandleEdit(); };
    addChildComponent(handleEditor);
    saveButton.onClick = [this] { saveHandle(); };
    cancelButton.onClick = [this] { cancelHandleEdit(); };
    addChildComponent(saveButton);
    addChildComponent(cancelButton);

    // The notice buttons look up the first notice when clicked instead of keeping an id, so they
    // act on the model as it is then and do nothing once the notice has gone.
    fixButton.onClick = [this] {
        if (const auto notice = shares.firstNotice())
            fixIt(notice->id);
    };
    shareFixButton.onClick = [this] { shareTheFix(); };
    detailsButton.onClick = [this] {
        if (const auto notice = shares.firstNotice())
            showDetails(notice->id);
    };
    supportButton.onClick = [this] {
        if (const auto notice = shares.firstNotice())
            contactSupport(notice->id);
    };
    // Added hidden; refresh() shows the ones that the current notice asks for.
    for (auto* button : {&fixButton, &shareFixButton, &detailsButton, &supportButton})
        addChildComponent(*button);

    // The table is a member of the page, so false tells the viewport not to delete it.
    scrollView.setViewedComponent(&table, false);
    scrollView.setScrollBarsShown(true, false, false, false);
    scrollView.setScrollBarThickness(scrollBarWidth);
    scrollView.onVisibleAreaChanged = [this] { loadMoreIfNeeded(); };
    addAndMakeVisible(scrollView);

    unshareDialog.onConfirm = [this] { confirmUnshare(); };
    unshareDialog.onCancel = [this] {
        shares.cancelUnshare();
        refreshAndNotify();
    };
    deleteDialog.onConfirm = [this] { confirmDelete(); };
    deleteDialog.onCancel = [this] {
        shares.cancelDelete();
        refreshAndNotify();
    };
    // Added last, so that the dialogs lie above the other children; resized() gives them the whole
    // page to cover.
    addChildComponent(unshareDialog);
    addChildComponent(deleteDialog);
}

MySharesPage::~MySharesPage() = default;

std::unique_ptr<juce::AccessibilityHandler> MySharesPage::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::group);
}

// ------------------------------------------------------------------------------------------------ mirroring

void MySharesPage::refresh()
{
    juce::StringArray labels;
    for (auto which : {MyTab::shared, MyTab::got, MyTab::liked})
        labels.add(utf8(shares.tabLabel(which)));
    if (labels != tabLabels) {
        tabLabels = labels;
        tabs->setItems(labels, static_cast<int>(shares.tab));
    }
    const int tab = static_cast<int>(shares.tab);
    if (tabs->segmentCount() > tab && tabs->selectedIndex() != tab) {
        tabs->setSelectedIndex(tab, false);
        tabs->repaint();
    }

    // hasNotice() also requires the shared tab, so on the other two tabs the notice is empty here
    // and all four buttons are hidden.
    const auto notice = hasNotice() ? shares.firstNotice() : std::nullopt;
    fixButton.setVisible(notice && notice->showFixIt);
    shareFixButton.setVisible(notice && notice->showShareTheFix);
    detailsButton.setVisible(notice && notice->showDetails);
    supportButton.setVisible(notice && notice->showContactSupport && offersSupport());

    const bool editing = shares.handleEditorOpen;
    handleEditor.setVisible(editing);
    saveButton.setVisible(editing);
    cancelButton.setVisible(editing);
    saveButton.setEnabled(!shares.handleField.saving);
    // Hidden until my shares have loaded, because before that an empty handle does not tell
    // whether one was chosen, and the caption below depends on it.
    profileButton.setVisible(!editing && shares.mineLoaded);
    const juce::String profileText = shares.mine.handle.empty() ? "CHOOSE A HANDLE" : "EDIT PROFILE";
    if (profileButton.getButtonText() != profileText) {
        profileButton.setCaption(profileText);
        profileButton.repaint();
    }

    mirrorDialog(unshareDialog, shares.unsharePrompt.has_value(), shares.unshareTitle(), shares.unshareText(),
                 shares.unshareError, shares.unshareInFlight);
    mirrorDialog(deleteDialog, shares.deletePrompt.has_value(), shares.deleteTitle(), shares.deleteText(),
                 shares.deleteError, shares.deleteInFlight);
    // Called directly because the page's size has not changed, while the visibility and captions
    // set above move the buttons, the table's top edge and its footer.
    resized();
    table.repaint();
    repaint();
}

// Copies one prompt of the model into its dialog. The content is set on each refresh, so an error
// or the busy state shows up in an open dialog, but raising it and taking the focus happen just
// once, when it appears; otherwise a background refresh would pull the focus back to it.
void MySharesPage::mirrorDialog(UnshareDialog& dialog, bool pending, const std::string& title, const std::string& body,
                                const std::string& note, bool busy)
{
    if (!pending) {
        dialog.setVisible(false);
        return;
    }
    dialog.setContent(utf8(title), utf8(body), utf8(note), busy);
    if (!dialog.isVisible()) {
        dialog.setVisible(true);
        dialog.toFront(false);
        // The focus can be taken only by a component that is on screen, and the page may be
        // refreshed while it is hidden.
        if (dialog.isShowing())
            dialog.grabKeyboardFocus();
    }
}

void MySharesPage::refreshAndNotify()
{
    refresh();
    if (onChanged)
        onChanged();
}

void MySharesPage::loadMoreIfNeeded()
{
    // The shared list comes as a whole; got and liked come in pages.
    if (shares.tab == MyTab::shared)
        return;
    const auto& list = shares.tab == MyTab::got ? shares.got : shares.liked;
    // Nothing is asked for before the first page is there, after the last one, while a page is
    // under way, or once the rows held reach the total.
    if (!list.loaded || list.atEnd || list.loading || list.rows.size() >= list.total)
        return;
    const auto area = scrollView.getViewArea();
    // With a table 1000 pixels high, loading starts when the lower edge of the view reaches 1000 -
    // 162 = 838. A list too short to scroll meets this at once, as the table is at least as high
    // as the view.
    if (area.getBottom() < table.getHeight() - loadMoreMargin)
        return;
    // This just records the wish in the model; the request goes out when the owner reacts to
    // onChanged.
    shares.wantListPage(static_cast<std::int32_t>(list.page + 1));
    if (onChanged)
        onChanged();
}

// ------------------------------------------------------------------------------------------------ confirmations

void MySharesPage::askUnshare(const std::string& id, bool isCollection)
{
    const auto before = shares.unsharePrompt;
    shares.askUnshare(id, isCollection);
    // A prompt that is there afterwards is reason enough to refresh, even if it equals the old
    // one, and the comparison adds the case where a prompt was removed. With no prompt before or
    // after, nothing happens.
    if (shares.unsharePrompt != before || shares.unsharePrompt)
        refreshAndNotify();
}

void MySharesPage::askDelete(const std::string& id, bool isCollection)
{
    const auto before = shares.deletePrompt;
    shares.askDelete(id, isCollection);
    if (shares.deletePrompt != before || shares.deletePrompt)
        refreshAndNotify();
}

void MySharesPage::confirmUnshare()
{
    // After a successful send this refresh shows the dialog as busy. False means that nothing is
    // waiting or that a request is already under way, so nothing has changed on the page.
    if (exchange.sendUnshare())
        refreshAndNotify();
}

void MySharesPage::confirmDelete()
{
    if (exchange.sendDelete())
        refreshAndNotify();
}

// ------------------------------------------------------------------------------------------------ handle

void MySharesPage::beginHandleEdit()
{
    shares.beginHandleEdit();
    // With false the editor does not report this as a text change, so filling in the draft does
    // not run the onTextChange handler as if the user had typed it.
    handleEditor.setText(utf8(shares.handleField.draft), false);
    refreshAndNotify();
    // The editor is hidden until the refresh above shows it, so the focus has to be taken after
    // that.
    if (handleEditor.isShowing())
        handleEditor.grabKeyboardFocus();
}

void MySharesPage::cancelHandleEdit()
{
    shares.cancelHandleEdit();
    refreshAndNotify();
}

void MySharesPage::saveHandle()
{
    // The editor holds the newest text while it is visible; otherwise the model's draft is used.
    const auto text = handleEditor.isVisible() ? handleEditor.getText().toStdString() : shares.handleField.draft;
    // submitHandle() gives a handle back only when there is one to send. The refresh below runs in
    // both cases, so that either the saving state or the reason for rejecting the text is shown.
    if (const auto handle = shares.submitHandle(text))
        exchange.sendHandle(*handle);
    refreshAndNotify();
}

// ------------------------------------------------------------------------------------------------ row actions

void MySharesPage::fixIt(const std::string& id)
{
    // The id may refer to a row that has since left the list; the action then does nothing.
    const auto* row = shares.findRow(id);
    if (row != nullptr && hooks.sharing != nullptr)
        hooks.sharing->fixShare(id, row->name, shares.refusalForDetails(*row));
}

void MySharesPage::showDetails(const std::string& id)
{
    const auto* row = shares.findRow(id);
    if (row != nullptr && hooks.sharing != nullptr)
        hooks.sharing->showShareDetails(id, row->name, row->state, shares.refusalForDetails(*row));
}

bool MySharesPage::offersSupport() const
{
    return hooks.support != nullptr && !hooks.support->supportAddress().empty();
}

void MySharesPage::contactSupport(const std::string& id)
{
    const auto* row = shares.findRow(id);
    // offersSupport() checks the hook as well as its address, which is why hooks.support can be
    // used below without another test.
    if (row != nullptr && offersSupport())
        hooks.support->openLink(MySharesModel::supportMailLink(hooks.support->supportAddress(), row->name, *row));
}

void MySharesPage::shareTheFix()
{
    const auto notice = shares.firstNotice();
    if (!notice)
        return;
    const auto* row = shares.findRow(notice->id);
    // canFix() is asked again here, of the row as it stands at the moment of the click.
    if (row != nullptr && shares.canFix(*row) && hooks.sharing != nullptr)
        hooks.sharing->shareNewVersion(row->id, row->name);
}

void MySharesPage::askSignIn()
{
    if (hooks.account != nullptr)
        hooks.account->signIn();
}

void MySharesPage::openQub(const std::string& id)
{
    if (onOpenQub)
        onOpenQub(id);
}

void MySharesPage::openCollection(const std::string& id)
{
    if (onOpenCollection)
        onOpenCollection(id);
}

void MySharesPage::mineLoaded()
{
    if (onMineLoaded)
        onMineLoaded();
}

bool MySharesPage::keyPressed(const juce::KeyPress& key)
{
    // Escape goes back one step at a time: it closes an open handle editor first, and the next
    // press leaves the page. Other keys are passed on. The editor has its own Escape handler, so
    // this one serves when the focus is elsewhere on the page.
    if (!isPlainEscape(key))
        return false;
    if (shares.handleEditorOpen)
        cancelHandleEdit();
    else if (onBack)
        onBack();
    return true;
}

// ------------------------------------------------------------------------------------------------ geometry

bool MySharesPage::hasNotice() const
{
    return shares.tab == MyTab::shared && shares.firstNotice().has_value();
}

juce::Rectangle<int> MySharesPage::noticeArea() const
{
    return {6, 198, std::max(0, getWidth() - 12), 68};
}

juce::Rectangle<int> MySharesPage::tableFrame() const
{
    // The notice covers 198 to 198 + 68 = 266, and the table follows 14 pixels below it at 280.
    // Without a notice the table moves up into its place at 198. noticeArea() and this line must
    // be changed together.
    const int top = hasNotice() ? 280 : 198;
    return {6, top, std::max(0, getWidth() - 12), std::max(0, getHeight() - top - 6)};
}

void MySharesPage::resized()
{
    const int width = getWidth(), height = getHeight();
    const int backWidth = static_cast<int>(std::ceil(textWidth("Community", backPillType))) + 48;
    backPill.setBounds(6, 0, backWidth, 32);
    // The right edge of the content, 6 pixels inside the page: a width of 900 gives 894. On a page
    // narrower than 12 it stays at 6.
    const int right = std::max(0, width - 12) + 6;
    const int profileWidth = profileButton.bestWidth();
    profileButton.setBounds(right - profileWidth - 22, 76, profileWidth, 34);
    handleEditor.setBounds(106, 62, 300, 34);
    saveButton.setBounds(handleEditor.getRight() + 10, 62, saveButton.bestWidth(), 34);
    cancelButton.setBounds(saveButton.getRight() + 8, 62, cancelButton.bestWidth(), 34);
    tabs->setBounds(6, 154, tabs->contentWidth(), 30);
    shareButton.setBounds(right - shareButton.bestWidth(), 154, shareButton.bestWidth(), 30);

    if (hasNotice()) {
        const auto area = noticeArea();
        int edge = area.getRight() - 18;
        // Placed from right to left, so support ends up rightmost and fix leftmost. Hidden buttons
        // take no room. On a page 900 wide the first edge is 894 - 18 = 876; a button 100 wide
        // then starts at 776 and the next one ends at 766.
        for (auto* button : {&supportButton, &detailsButton, &shareFixButton, &fixButton}) {
            if (!button->isVisible())
                continue;
            const int w = button->bestWidth();
            button->setBounds(edge - w, area.getY() + area.getHeight() / 2 - 17, w, 34);
            edge -= w + 10;
        }
    }

    const auto frame = tableFrame();
    // One pixel in on each side, so that the header, rows and footer do not cover the frame's
    // outline.
    innerFrame = {frame.getX() + 1, frame.getY() + 1, std::max(0, frame.getWidth() - 2),
                  std::max(0, frame.getHeight() - 2)};
    auto rest = innerFrame;
    headerBox = rest.removeFromTop(std::min(headerHeight, rest.getHeight()));
    // The footer belongs to the shared tab and waits until that list has been loaded. Otherwise
    // the box is left empty, which tells paint() to skip it, and 8 pixels at the bottom are kept
    // free instead.
    const bool footer = shares.tab == MyTab::shared && (shares.mineLoaded || shares.mineState == logic::ListState::ok);
    footerBox = footer ? rest.removeFromBottom(std::min(footerHeight, rest.getHeight())) : juce::Rectangle<int>();
    if (!footer)
        rest.removeFromBottom(std::min(8, rest.getHeight()));
    scrollView.setBounds(rest.getX(), rest.getY(), rest.getWidth(), std::max(0, rest.getHeight()));

    // The scroll bar's width is taken off whether or not the bar is showing, so the columns do not
    // shift when it appears.
    const int tableWidth = std::max(1, scrollView.getWidth() - scrollBarWidth);
    // With rows, the table is as high as they need plus 30 pixels, but at least as high as the
    // view. Without rows it just fills the view, so there is nothing to scroll.
    const int tableHeight = table.listShowsRows() ? std::max(scrollView.getHeight(), table.rowCount() * rowHeight + 30)
                                            : std::max(scrollView.getHeight(), 1);
    // A new size can change the viewport's visible area and so call loadMoreIfNeeded() from here;
    // the scroll view must have its bounds by then, since that check reads them.
    table.setSize(tableWidth, tableHeight);

    unshareDialog.setBounds(0, 0, width, height);
    deleteDialog.setBounds(0, 0, width, height);
}

// ------------------------------------------------------------------------------------------------ painting

void MySharesPage::paint(juce::Graphics& g)
{
    paintText(g, "MY SHARES", titleType, ThemeColour::textStrong, {backPill.getRight() + 14, 0, 300, 32});
    paintStatsHeader(g);
    if (const auto notice = hasNotice() ? shares.firstNotice() : std::nullopt)
        paintNotice(g, *notice);
    const auto frame = tableFrame().toFloat();
    paintSoftShadow(g, frame, Theme::cardRadius);
    fillAndStrokeThemed(g, frame, Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);
    // The column header is drawn by the page, outside the scroll view, so it stays in place while
    // the rows scroll beneath it.
    table.paintColumnHeader(g, {innerFrame.getX(), innerFrame.getY(), innerFrame.getWidth(), headerHeight});
    if (!footerBox.isEmpty()) {
        const int ruleY = innerFrame.getBottom() - footerHeight;
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(innerFrame.getX(), ruleY, innerFrame.getWidth(), 1);
        paintText(g, footerText, footerType, ThemeColour::textMuted,
                  {innerFrame.getX() + 18, ruleY, std::max(0, innerFrame.getWidth() - 18), footerHeight},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    }
}

void MySharesPage::paintNotice(juce::Graphics& g, const logic::ShareNotice& notice)
{
    const auto area = noticeArea();
    const auto box = area.toFloat();
    g.setColour(themeColour(ThemeColour::danger, 0x12));
    g.fillRoundedRectangle(box, Theme::cardRadius);
    g.setColour(themeColour(ThemeColour::danger, 0x73));
    // A line is drawn centred on its path, so half a pixel inwards keeps this one-pixel outline
    // inside the box and on whole pixels.
    g.drawRoundedRectangle(box.reduced(0.5f), Theme::cardRadius, 1.0f);

    // The shield.
    const float sx = static_cast<float>(area.getX() + 18),
                sy = static_cast<float>(area.getY() + area.getHeight() / 2 - 11);
    // The points below are fractions of a 22 by 22 box that is centred in the notice's height, so
    // the shape scales with sw and sh. The path runs from the top centre down the right side to
    // the tip and back up the left.
    const float sw = 22.0f, sh = 22.0f, cx = sx + sw / 2;
    juce::Path shield;
    shield.startNewSubPath(cx, sy + 0.125f * sh);
    shield.lineTo(sx + 0.8f * sw, sy + 0.25f * sh);
    shield.lineTo(sx + 0.8f * sw, sy + 0.475f * sh);
    shield.quadraticTo(sx + 0.8f * sw, sy + 0.78f * sh, cx, sy + 0.9f * sh);
    shield.quadraticTo(sx + 0.2f * sw, sy + 0.78f * sh, sx + 0.2f * sw, sy + 0.475f * sh);
    shield.lineTo(sx + 0.2f * sw, sy + 0.25f * sh);
    shield.closeSubPath();
    g.setColour(themeColour(ThemeColour::danger));
    g.strokePath(shield, roundStroke(1.7f));
    g.drawLine(cx, sy + 0.35f * sh, cx, sy + 0.53f * sh, 1.7f);
    g.fillRect(cx - 1.0f, sy + 0.66f * sh - 1.0f, 2.0f, 2.0f);

    const int left = area.getX() + 56;
    // The text ends 16 pixels before the leftmost visible button, or before the notice's edge if
    // none is visible. It reads the buttons' positions, so resized() must have placed them
    // already.
    int right = area.getRight();
    for (auto* button : {&fixButton, &shareFixButton, &detailsButton, &supportButton})
        if (button->isVisible())
            right = std::min(right, button->getX());
    right -= 16;
    paintText(g, utf8(notice.title), noticeTitleType, ThemeColour::textStrong,
              {left, area.getY() + 13, right - left, 20}, juce::Justification::centredLeft, Overflow::Ellipsis);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(TypeSpec{13.5f, 400, 0.0f}));
    // A text that is too long for the single line is first squeezed to as little as 90 percent of
    // its width and then cut off.
    g.drawFittedText(utf8(notice.text), {left, area.getY() + 34, right - left, 22}, juce::Justification::centredLeft, 1,
                     0.9f);
}

void MySharesPage::paintStatsHeader(juce::Graphics& g)
{
    const int width = std::max(getWidth() - 12, 0);
    fillAndStrokeThemed(g, juce::Rectangle<float>(6.0f, 46.0f, static_cast<float>(width), 94.0f), Theme::cardRadius,
                        ThemeColour::backgroundAlt, ThemeColour::outline);
    const auto& handle = shares.mine.handle;
    const juce::Rectangle<float> avatar(28.0f, 64.0f, 58.0f, 58.0f);
    g.setColour(themeColour(handle.empty() ? ThemeColour::raised : ThemeColour::warning));
    g.fillEllipse(avatar);
    if (handle.empty()) {
        g.setColour(themeColour(ThemeColour::outline));
        g.drawEllipse(28.5f, 64.5f, 57.0f, 57.0f, 1.0f);
    }
    const TypeSpec bold{16.0f, 700, 1.0f};
    g.setColour(themeColour(ThemeColour::background));
    // The spec's own size of 16 is replaced wherever it is used in this method: 20 for the
    // initials, 24 for the figures and 22 for the handle.
    g.setFont(makeFont(bold).withHeight(20.0f));
    g.drawText(initialsOf(handle), avatar, juce::Justification::centred, false);

    const bool editing = shares.handleEditorOpen;
    // The x position where the next figure has to end. During editing the profile button is
    // hidden, so its position is ignored and the figures may use the space up to the panel's right
    // side.
    int right = editing ? width - 16 : profileButton.getX() - 8;
    if (shares.mineLoaded) {
        const auto totals = shares.figures();
        const bool rated = totals.ratingCount > 0;
        // Without ratings there is no average to show, so a dash takes its place and the star is
        // left out.
        const juce::String average = rated ? juce::String(totals.averageRating, 1) : juce::String::fromUTF8("–");
        struct Figure {
            const char* label;
            juce::String value;
            bool star;
        };
        // The figures are laid out from the right, so LIKES is rightmost. On a narrow page the
        // loop stops at the first one that does not fit, which makes SHARED the first to go.
        const std::array<Figure, 4> figures{{{"LIKES", utf8(logic::formatCount(totals.likes)), false},
                                             {"AVERAGE RATING", average, rated},
                                             {"GETS", utf8(logic::formatCount(totals.gets)), false},
                                             {"SHARED", utf8(logic::formatCount(totals.shared)), false}}};
        const auto valueFont = makeFont(bold).withHeight(24.0f);
        for (const auto& figure : figures) {
            const float star = figure.star ? 22.0f : 0.0f;
            // A cell is as wide as its label or its value with the star, whichever is wider, plus
            // 18 pixels on each side. A label of 50 and a value of 40 with a star of 22 give 62 +
            // 36 = 98.
            const int cellWidth = static_cast<int>(std::ceil(std::max(textWidth(figure.label, capsType),
                                                                      textWidth(figure.value, valueFont) + star))) +
                                  36;
            const int left = right - cellWidth;
            // The handle text has a width of right - 118, so stopping at 366 means the figures
            // cannot squeeze it below 248 pixels.
            if (left < 366)
                break;
            g.setColour(themeColour(ThemeColour::divider));
            g.fillRect(left, 66, 1, 54);
            const int inner = std::max(cellWidth - 18, 0);
            g.setColour(themeColour(ThemeColour::textStrong));
            g.setFont(valueFont);
            // The value ends 22 pixels earlier when a star follows it, so that the star and the
            // label below share the same right edge region.
            g.drawText(figure.value, left, 66, std::max(inner - static_cast<int>(star), 0), 32,
                       juce::Justification::centredRight, false);
            if (figure.star)
                drawRatingStar(g, {static_cast<float>(left + inner - 8), 82.0f}, 8.5f, 1.0f);
            paintText(g, figure.label, capsType, ThemeColour::textMuted, {left, 98, inner, 22},
                      juce::Justification::centredRight);
            right = left;
        }
    }

    const TypeSpec subType{13.5f, 400, 0.0f};
    if (!editing) {
        // The text starts at 106 and ends 12 pixels before the last figure: with right at 600 it
        // is 482 wide and ends at 588. It keeps at least 40 pixels on a very narrow page.
        const int textWidthLeft = std::max(right - 118, 40);
        // Both lines stay empty until my shares have loaded, so the page does not claim that no
        // handle exists while that is still unknown.
        const auto handleLine = shares.mineLoaded ? utf8(shares.handleText()) : juce::String();
        g.setColour(themeColour(handle.empty() ? ThemeColour::text : ThemeColour::textStrong));
        g.setFont(makeFont(bold).withHeight(22.0f));
        g.drawText(handleLine, 106, 67, textWidthLeft, 30, juce::Justification::centredLeft, true);
        paintText(g, shares.mineLoaded ? utf8(shares.handleHeading()) : juce::String(), subType, ThemeColour::textMuted,
                  {106, 99, textWidthLeft, 20}, juce::Justification::centredLeft, Overflow::Ellipsis);
        return;
    }
    // The validation message goes before the field's own error. With neither, the neutral hint is
    // shown in the muted colour instead of the danger colour.
    const auto& message = !shares.handleValidation.empty() ? shares.handleValidation : shares.handleField.error;
    paintText(g, message.empty() ? "Pick any name you like; your email is never shown." : utf8(message), subType,
              message.empty() ? ThemeColour::textMuted : ThemeColour::danger,
              {106, handleEditor.getBottom() + 6, std::max(width - 122, 40), 20}, juce::Justification::centredLeft,
              Overflow::Ellipsis);
}

} // namespace bt6::ui::community
