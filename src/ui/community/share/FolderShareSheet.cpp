/*
 * Draws and drives the card for sharing a folder, switching between a setup form and a progress
 * view on `inSetup()`. Input from the form goes into the shared model, and `refresh()` then reads
 * the model again to set visibility, captions, enabled states and layout. Labels, check boxes and
 * the tag and handle boxes are painted rather than being components: `layoutForm()` stores their
 * rectangles, which `paintSetup()` draws and `mouseDown()` tests, so a layout has to come before
 * both. Sharing, stopping, listing again, saving a handle and closing are left to the hooks, which
 * may be unset.
 */
#include "ui/community/share/FolderShareSheet.h"

#include "ui/community/DrawingKit.h"
#include "ui/community/PlainEscape.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/share/FormClicks.h"
#include "ui/community/share/SheetPieces.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::FolderProblem;
using logic::FolderStage;
using logic::MemberState;

constexpr TypeSpec smallType = type::bodySmall;
constexpr TypeSpec countType = type::noteStrong;
// The form starts 22 px into the card and is 316 wide, so it ends at 338; `listLeft` at 360 leaves
// the same 22 px before the file list.
constexpr int maxCardWidth = 1280, maxCardHeight = 800, margin = 48, formWidth = 316, listLeft = 360;

// `refresh()` pairs chip i with row i of this table, so the chips must be made in the table's
// order.
constexpr const auto& drumRows = shareDrumRows;

// Null stands for "no message": `paintSetup()` then gives the whole footer to the scan summary.
const char* footerMessage(FolderProblem problem)
{
    switch (problem) {
    case FolderProblem::nothingToShare: return "Nothing in this folder can be shared.";
    case FolderProblem::name: return "Give the collection a name.";
    case FolderProblem::description: return "Check the description.";
    case FolderProblem::handle: return "Choose a handle first.";
    case FolderProblem::rights: return "Tick the box to confirm you may share these samples.";
    default: return nullptr;
    }
}

} // namespace

// Picks the footer text of a run by two tests in order. With one member live and one failed the
// first test fails, and once `allFinished()` holds the note is empty, because neither promise
// would be true; while members are still on their way it says that the run carries on.
const char* folderRunNote(const logic::FolderShareModel& model)
{
    // All sent only when every member went up: a run whose members failed or were stopped has not sent them.
    const bool allSent = std::all_of(model.order.begin(), model.order.end(), [&](std::size_t i) {
        // An index beyond the members is passed over as if sent, which keeps the lookup after it
        // in range.
        return i >= model.members.size() || model.members[i].state == MemberState::live ||
               model.members[i].state == MemberState::sent;
    });
    if (allSent)
        return "Every QUB of this folder has been sent.";
    // A run that has ended with members failed or stopped keeps nothing going.
    return model.allFinished() ? "" : "This keeps going if you close it, and picks up again next time Brontal opens.";
}

// Shortens a path to its last three parts: "/a/b/c/d" gives "b › c › d", and "C:\a\b" gives "C: ›
// a › b". Going byte by byte does no harm to UTF-8, since neither separator can occur inside a
// multi-byte character. A path without parts gives an empty string.
std::string breadcrumbOf(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    // The added slash ends the last part, which would otherwise never be pushed.
    for (char c : path + "/") {
        if (c == '/' || c == '\\') {
            // Leading, doubled and trailing separators produce empty parts, which are dropped
            // here.
            if (!part.empty())
                parts.push_back(std::move(part));
            // A moved-from string has no specified content, so it is cleared before the next part
            // is collected.
            part.clear();
        } else {
            part += c;
        }
    }
    if (parts.size() >= 4)
        parts.erase(parts.begin(), parts.end() - 3);
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : " \xE2\x80\xBA ") + p;
    return out;
}

// Wires the controls and ends with `refresh()`, which needs them all in place. `rowsView` keeps
// working with the address of `hooks`, so the hooks have to stay where they are for as long as the
// view uses them.
FolderShareSheet::FolderShareSheet(logic::FolderShareModel& shared, FolderShareHooks given)
    : model(shared), hooks(std::move(given)), rowsView(model, &hooks), progressView(model)
{
    auto dismiss = [this] {
        if (hooks.dismiss)
            hooks.dismiss();
    };
    closeButton.onClick = dismiss;
    cancel.onClick = dismiss;
    close.onClick = dismiss;
    close.setLit(true);
    setName("Share a folder to the Community");
    setTitle("Share a folder to the Community");

    styleSheetField(nameField, "Collection name", false);
    // Typing flows from the field to the model; the refresh then rechecks `problem()` for the
    // button and the footer.
    nameField.onTextChange = [this] {
        model.name = nameField.getText().toStdString();
        refresh();
    };
    styleSheetField(tagField, "Add a tag", false);
    styleTagField(tagField);
    tagField.onReturnKey = [this] { commitTags(); };
    // A comma commits like the return key does, and so does pasted text that contains one.
    // `commitTags()` clears the field without a notification, so this handler is not entered again
    // by it.
    tagField.onTextChange = [this] {
        if (tagField.getText().containsChar(','))
            commitTags();
    };
    styleSheetField(descriptionField, "What these samples are", true);
    descriptionField.onTextChange = [this] {
        model.description = descriptionField.getText().toStdString();
        refresh();
    };
    styleSheetField(handleField, "Your handle", false);
    handleField.onTextChange = [this] {
        model.handle.setDraft(handleField.getText().toStdString());
        refresh();
    };
    // Return takes the same path as the save button but isn't held back by the button being
    // disabled; `saveHandle()` calls its hook only if `takeHandleToSave()` yields a handle.
    handleField.onReturnKey = [this] { saveHandle(); };

    drumChips = makeShareDrumChips(model.drum, [this] { refresh(); });
    save.onClick = [this] { saveHandle(); };
    // The problem is checked again at the click, because the button's enabled state dates from the
    // last refresh.
    shareAll.onClick = [this] {
        if (model.problem() == FolderProblem::none && hooks.shareAll)
            hooks.shareAll();
    };
    stop.onClick = [this] {
        if (hooks.stopAfterThese)
            hooks.stopAfterThese();
    };
    rowsView.setName("Folder files");
    progressView.setName("Folder share progress");
    rowsView.onChange = [this] { refresh(); };
    for (auto* viewport : {&rowsViewport, &progressViewport})
        viewport->setScrollBarsShown(true, false);
    // False leaves ownership here: both views are members of the sheet, and a viewport that
    // deleted them would free them twice.
    rowsViewport.setViewedComponent(&rowsView, false);
    progressViewport.setViewedComponent(&progressView, false);

    addAndMakeVisible(closeButton);
    // Added without being shown, since `refresh()` decides what is visible in setup and in a run.
    for (auto* field : {&nameField, &tagField, &descriptionField, &handleField})
        addChildComponent(*field);
    for (auto& chip : drumChips)
        addChildComponent(*chip);
    for (auto* button : {&save, &cancel, &shareAll, &stop, &close})
        addChildComponent(*button);
    addChildComponent(rowsViewport);
    addChildComponent(progressViewport);
    setWantsKeyboardFocus(true);
    refresh();
}

FolderShareSheet::~FolderShareSheet() = default;

// Brings the whole sheet in line with the model and must follow any change to it. The order
// matters: captions before `resized()`, which places the footer buttons by their best widths, and
// the views' heights after it, as they keep the widths set there.
void FolderShareSheet::refresh()
{
    const bool setup = inSetup();
    // The fields are filled once. Writing them at every refresh would replace the text under the
    // user's caret at each keystroke, and a notification from here would lead straight back into
    // `refresh()`.
    if (setup && !formFilled) {
        formFilled = true;
        nameField.setText(core::utf8(model.name), juce::dontSendNotification);
        descriptionField.setText(core::utf8(model.description), juce::dontSendNotification);
    }
    for (auto* field : {&nameField, &tagField, &descriptionField})
        field->setVisible(setup);
    const bool handleEditing = setup && model.handle.editing;
    handleField.setVisible(handleEditing);
    save.setVisible(handleEditing);
    // Disabled while a save is under way, so that a second click can't start another, and while
    // the draft has an error.
    save.setEnabled(!model.handle.saving && model.handle.draftError().empty());
    for (std::size_t i = 0; i < drumChips.size(); ++i) {
        drumChips[i]->setVisible(setup);
        drumChips[i]->setToggleState(model.drum == drumRows[i].key, juce::dontSendNotification);
    }
    cancel.setVisible(setup);
    shareAll.setVisible(setup);
    shareAll.setCaption("SHARE ALL " + juce::String(static_cast<juce::int64>(model.shareableCount())));
    shareAll.setEnabled(model.problem() == FolderProblem::none);
    stop.setVisible(!setup);
    close.setVisible(!setup);
    // Stays visible after the stop was asked for, but can't be pressed twice.
    stop.setEnabled(model.stage == FolderStage::running && !model.stopped);
    rowsViewport.setVisible(setup);
    progressViewport.setVisible(!setup);
    // Called directly because a new tag, a tag error or a change in the handle box moves the form
    // without changing the sheet's size, and JUCE calls it by itself only for a new size.
    resized();
    // The setup list has a row per member, while the progress list has one per entry of `order`,
    // so their heights can differ.
    rowsView.setSize(rowsView.getWidth(), static_cast<int>(model.members.size()) * folderRowHeight);
    progressView.setSize(progressView.getWidth(), static_cast<int>(model.order.size()) * memberRowHeight);
    rowsView.repaint();
    progressView.repaint();
    repaint();
}

// Centres the card with 24 px free at each side until it reaches its largest size. A sheet of 1000
// by 700 gives 952 by 652 at (24, 24); one of 1600 by 900 gives 1280 by 800 at (160, 50). At 48 px
// or less a side becomes 0 rather than negative.
juce::Rectangle<int> FolderShareSheet::cardBounds() const
{
    const int w = getWidth() < margin + 1 ? 0 : std::min(getWidth() - margin, maxCardWidth);
    const int h = std::max(std::min(getHeight() - margin, maxCardHeight), 0);
    return {getWidth() / 2 - w / 2, getHeight() / 2 - h / 2, w, h};
}

void FolderShareSheet::resized()
{
    const auto card = cardBounds();
    const int cx = card.getX(), cy = card.getY(), cw = card.getWidth(), ch = card.getHeight();
    closeButton.setBounds(cx + cw - 58, cy + 18, 34, 34);
    // The footer is 64 high and its buttons 38, so starting 51 above the card's bottom leaves 13
    // px above and below them.
    const int right = cx + 24 + std::max(0, cw - 48), footerY = cy + ch - 51;
    // Buttons are placed from the right edge inwards; `cancel` reads the position of `shareAll`
    // and `stop` that of `close`, so the right one of each pair comes first.
    shareAll.setBounds(right - shareAll.bestWidth(), footerY, shareAll.bestWidth(), 38);
    cancel.setBounds(shareAll.getX() - 10 - cancel.bestWidth(), footerY, cancel.bestWidth(), 38);
    close.setBounds(right - close.bestWidth(), footerY, close.bestWidth(), 38);
    stop.setBounds(close.getX() - 10 - stop.bestWidth(), footerY, stop.bestWidth(), 38);
    // The card less its 70 px header and 64 px footer. For a card 800 high this is 666: the list
    // starts at 100 and is 636 high, ending at 736, exactly where the footer begins.
    const int bh = std::max(0, ch - 134);
    if (inSetup())
        layoutForm({cx + 22, cy + 90, formWidth, std::max(0, bh - 40)});
    rowsViewport.setBounds(cx + listLeft, cy + 100, cw <= listLeft ? 0 : cw - listLeft, std::max(0, bh - 30));
    progressViewport.setBounds(cx, cy + 132, cw, std::max(0, ch - 196));
    // A viewport scrolls by moving its viewed component, so the position is kept; setting it to 0
    // would throw the list back to the top at every refresh.
    rowsView.setBounds(rowsView.getX(), rowsView.getY(), std::max(0, rowsViewport.getWidth() - 8),
                       rowsView.getHeight());
    progressView.setBounds(progressView.getX(), progressView.getY(), std::max(0, progressViewport.getWidth() - 8),
                           progressView.getHeight());
}

// Cuts the column from the top down, alternating rows and gaps, and stores the rectangles for
// painting and hit tests. The tag box, the error row and the handle box vary in height, so
// whatever follows them moves along.
void FolderShareSheet::layoutForm(juce::Rectangle<int> column)
{
    auto rest = column;
    const int x = column.getX();
    collectionLabel = sliceTop(rest, 16);
    sliceTop(rest, 12);
    nameLabel = sliceTop(rest, 16);
    sliceTop(rest, 6);
    nameField.setBounds(sliceTop(rest, 36));
    sliceTop(rest, 12);
    tagsLabel = sliceTop(rest, 16);
    sliceTop(rest, 6);
    // The tag box is laid out at the current top first, because its height depends on the tags;
    // that height is then cut from the column.
    tagLayout = layoutTagBox(x, rest.getY(), formWidth, model.tags);
    tagField.setBounds(tagLayout.field);
    sliceTop(rest, tagLayout.box.getHeight());
    // Without an error the row has no height and the form closes up.
    tagErrorRow = sliceTop(rest, model.tagError.empty() ? 0 : 20);
    sliceTop(rest, 12);
    descriptionLabel = sliceTop(rest, 16);
    sliceTop(rest, 6);
    descriptionField.setBounds(sliceTop(rest, 68));
    sliceTop(rest, 12);
    drumLabelRow = sliceTop(rest, 16);
    sliceTop(rest, 6);
    flowChips(rest, x, formWidth, drumChips);
    sliceTop(rest, 12);
    subfolders = sliceTop(rest, 24);
    sliceTop(rest, 10);
    divider = sliceTop(rest, 1);
    sliceTop(rest, 10);
    rights = sliceTop(rest, 40);
    sliceTop(rest, 10);
    handleLayout = layoutHandleBox(sliceTop(rest, handleBoxHeight(model.handle)), model.handle, save.bestWidth());
    handleField.setBounds(handleLayout.field);
    save.setBounds(handleLayout.save);
}

void FolderShareSheet::paint(juce::Graphics& g)
{
    const auto card = cardBounds();
    g.fillAll(themeColour(ThemeColour::scrim));
    fillAndStrokeThemed(g, card.toFloat(), Theme::sheetRadius, ThemeColour::popup, ThemeColour::outline);
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    juce::Path band;
    // The band lies 1 px inside the card's outline, so its radius is 1 less to follow the curve.
    // Its two lower corners are rounded, the upper ones square.
    const float r = Theme::sheetRadius - 1.0f;
    band.addRoundedRectangle(static_cast<float>(x + 1), static_cast<float>(y + h - 64), std::max(0.0f, w - 2.0f), 63.0f,
                             r, r, false, false, true, true);
    g.setColour(themeColour(ThemeColour::sheetTop));
    g.fillPath(band);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(x + 1, y + h - 64, std::max(0, w - 2), 1);
    if (inSetup())
        paintSetup(g, card);
    else
        paintRun(g, card);
}

// Fits a note between the card's left inset and 16 px before `rightEdge`, the left side of the
// nearest footer button, cutting long text with an ellipsis.
void FolderShareSheet::paintFooterNote(juce::Graphics& g, juce::Rectangle<int> card, const juce::String& text,
                                       ThemeColour colour, int rightEdge)
{
    const juce::Rectangle<int> area(card.getX() + 24, card.getBottom() - 64,
                                    std::max(0, rightEdge - 16 - (card.getX() + 24)), 64);
    paintText(g, text, smallType, colour, area, juce::Justification::centredLeft, Overflow::Ellipsis);
}

void FolderShareSheet::paintSetup(juce::Graphics& g, juce::Rectangle<int> card)
{
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    const auto muted = static_cast<int>(ThemeColour::textMuted);
    drawSheetHeader(g, {x, y, w, 70}, "SHARE A FOLDER",
                    core::utf8(breadcrumbOf(model.folder) + " \xC2\xB7 each file becomes its own QUB"));
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(x + 1, y + 69, std::max(0, w - 2), 1);
    drawSidePanel(g, {x, y + 70, w, std::max(0, h - 134)}, listLeft);
    drawSectionLabel(g, collectionLabel, "THE COLLECTION", muted);
    drawSectionLabel(g, nameLabel, "NAME", muted);
    drawSectionLabel(g, tagsLabel, "TAGS", muted);
    drawSectionLabel(g, descriptionLabel, "DESCRIPTION", muted);
    drawSectionLabel(g, drumLabelRow, core::utf8("DRUM WHEN THE NAME DOESN\xE2\x80\x99T SAY"), muted);
    paintTagBox(g, tagLayout, model.tags);
    if (!model.tagError.empty())
        paintText(g, core::utf8(model.tagError), smallType, ThemeColour::warning, tagErrorRow,
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    drawCheckBox(g, juce::Rectangle<int>(subfolders.getX(), subfolders.getCentreY() - 8, 16, 16).toFloat(),
                 model.includeSubfolders);
    paintText(g, "Include subfolders", type::body, ThemeColour::text, subfolders.withTrimmedLeft(26),
              juce::Justification::centredLeft);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(divider);
    drawCheckBox(g, juce::Rectangle<int>(rights.getX(), rights.getY() + 2, 16, 16).toFloat(), model.rightsConfirmed);
    g.setFont(makeFont(smallType));
    g.setColour(themeColour(ThemeColour::textStrong));
    // At most two lines, and a scale of 1.0 keeps the letters from being squeezed to fit.
    g.drawFittedText("I recorded these samples myself, or I have the right to share them.", rights.withTrimmedLeft(26),
                     juce::Justification::topLeft, 2, 1.0f);
    paintHandleBox(g, handleLayout, model.handle, model.drum, handleField.getText());

    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(x + listLeft, y + 99, std::max(0, w - listLeft), 1);
    const auto columns = FolderRowsView::columnsFor(std::max(0, w - listLeft), y + 70);
    // The columns are counted from the list's left edge, so they are moved right by the card's x
    // and `listLeft`; their y already came from the call above.
    auto shifted = [&](juce::Rectangle<int> r) { return r.withX(r.getX() + x + listLeft).withHeight(30); };
    drawSectionLabel(g, shifted(columns.file), core::utf8("FILE \xC2\xB7 QUB NAME"), muted);
    drawSectionLabel(g, shifted(columns.drum), "DRUM", muted);
    drawSectionLabel(g, shifted(columns.length), "LENGTH", muted);
    paintText(g, "WILL BE", {11.0f, 800, 2.0f}, ThemeColour::textMuted, shifted(columns.willBe),
              juce::Justification::centredRight);

    const auto summary = core::utf8(model.scanSummary());
    const juce::Rectangle<int> footer(x + 24, y + h - 64, std::max(0, cancel.getX() - 16 - (x + 24)), 64);
    // The message is measured and keeps its full width at the right; the summary gives way. In a
    // footer of 600 px a message 200 wide takes 204, leaving the summary 600 - 204 - 16 = 380.
    if (const char* message = footerMessage(model.problem())) {
        const int mw = textWidthCeil(message, smallType) + 4;
        paintText(g, message, smallType, ThemeColour::warning, {footer.getRight() - mw, footer.getY(), mw, 64},
                  juce::Justification::centredRight);
        paintText(g, summary, smallType, ThemeColour::textMuted,
                  {footer.getX(), footer.getY(), std::max(0, footer.getWidth() - mw - 16), 64},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    } else {
        paintText(g, summary, smallType, ThemeColour::textMuted, footer, juce::Justification::centredLeft,
                  Overflow::Ellipsis);
    }
}

void FolderShareSheet::paintRun(juce::Graphics& g, juce::Rectangle<int> card)
{
    const int x = card.getX(), y = card.getY(), w = card.getWidth();
    const int a = w < 49 ? 0 : w - 48;
    paintText(g, core::utf8(model.title()), {16.0f, 700, 1.0f}, ThemeColour::textStrong,
              {x + 24, y + 18, std::max(0, a - 60), 24}, juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, core::utf8(model.subtitle()), smallType, ThemeColour::textMuted,
              {x + 24, y + 42, std::max(0, a - 60), 20}, juce::Justification::centredLeft, Overflow::Ellipsis);

    const auto counts = model.stateCounts();
    const auto n = static_cast<double>(model.order.size());
    double done = 0.0, inFlight = 0.0;
    // An empty order would divide by zero, so both shares stay 0. With four members, one done and
    // two sending at 50 and 30 percent, `done` is 0.25 and `inFlight` is 0.8 / 4 = 0.2; on a bar
    // of 400 px that is 100 px of done followed by 80 px in flight.
    if (n > 0) {
        done = counts.done / n;
        for (std::size_t i : model.order)
            if (i < model.members.size() && model.members[i].state == MemberState::sending)
                inFlight += model.members[i].percent / 100.0;
        inFlight /= n;
    }
    const juce::Rectangle<float> bar(static_cast<float>(x + 24), static_cast<float>(y + 72), static_cast<float>(a),
                                     10.0f);
    const float radius = std::min(5.0f, Theme::pillRadius);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRoundedRectangle(bar, radius);
    {
        // The fills are plain rectangles, and the clip gives them the bar's round ends. The saved
        // state ends with this block; otherwise the counts below would be clipped away too.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addRoundedRectangle(bar, radius);
        g.reduceClipRegion(clip);
        const float doneWidth = static_cast<float>(std::max(0.0, done * a));
        g.setColour(themeColour(ThemeColour::positive));
        g.fillRect(bar.withWidth(doneWidth));
        g.setColour(themeColour(ThemeColour::accent));
        g.fillRect(bar.withX(bar.getX() + doneWidth).withWidth(static_cast<float>(std::max(0.0, inFlight * a))));
    }

    juce::Rectangle<int> line(x + 24, y + 92, a, 22);
    // Each call takes its width from the left of `line`, so the order of calls is the order on
    // screen. The width is limited to what is left, and the 22 px added to the text separate it
    // from the next count.
    auto count = [&](ThemeColour colour, const juce::String& text) {
        const int width = std::min(textWidthCeil(text, countType) + 22, line.getWidth());
        paintText(g, text, countType, colour, line.removeFromLeft(width), juce::Justification::centredLeft);
    };
    count(ThemeColour::positive, juce::String(counts.done) + " live");
    count(ThemeColour::accent, juce::String(counts.working) + " sending");
    count(ThemeColour::textMuted, juce::String(counts.waiting) + " waiting");
    // These two counts appear only when above zero, while the first three are shown even at 0.
    if (counts.notShared > 0)
        count(ThemeColour::warning, juce::String(counts.notShared) + " not shared");
    if (counts.stopped > 0)
        count(ThemeColour::textMuted, juce::String(counts.stopped) + " not sent");
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(x + 1, y + 131, std::max(0, w - 2), 1);

    paintFooterNote(g, card, folderRunNote(model), ThemeColour::textMuted, stop.getX());
}

void FolderShareSheet::mouseDown(const juce::MouseEvent& event)
{
    // The rectangles of the last form layout remain during a run, so without this check a click on
    // the progress view could change the form's values.
    if (!inSetup())
        return;
    const auto at = event.getPosition();
    if (subfolders.contains(at)) {
        // The wanted value goes to the hook alone; `model.includeSubfolders` is not set here, and
        // the box shows whatever the model holds at the next paint.
        if (hooks.setIncludeSubfolders)
            hooks.setIncludeSubfolders(!model.includeSubfolders);
        return;
    }
    pressFormControl(
        {rights, handleLayout, tagLayout, handleField, model.rightsConfirmed, model.handle, model.tags, model.tagError},
        at, [this] { refresh(); });
}

// Other keys are refused so that they can travel on to the parent; a plain Escape counts as
// handled even without a hook.
bool FolderShareSheet::keyPressed(const juce::KeyPress& key)
{
    if (!isPlainEscape(key))
        return false;
    if (hooks.dismiss)
        hooks.dismiss();
    return true;
}

// The field is emptied only if `commitTagText()` accepts the text; otherwise the text stays for
// correction. The refresh is needed either way, as both the tag box and the error row can change
// height.
void FolderShareSheet::commitTags()
{
    if (commitTagText(tagField.getText().toStdString(), model.tags, model.tagError, TagOwner::collection))
        tagField.setText({}, juce::dontSendNotification);
    refresh();
}

void FolderShareSheet::saveHandle()
{
    const auto handle = takeHandleToSave(model.handle, handleField);
    // Shows what `takeHandleToSave()` left in the handle's state before the hook gets to act.
    refresh();
    if (handle && hooks.saveHandle)
        hooks.saveHandle(*handle);
}

} // namespace bt6::ui::community
