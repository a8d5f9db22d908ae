/*
 * Shows one share as a modal-style panel: the form while the file is ready, and two child views
 * for sending, results and store samples. The model holds the truth; each edit writes to it and
 * calls `refresh`, which sets what is visible for the stage, lays everything out and repaints.
 * `layoutForm` stores rectangles that `paintForm` draws into and `mouseDown` tests, so the three
 * have to agree. Actions leave through the hooks, and their results come back as changes in the
 * model.
 */
#include "ui/community/share/ShareSheet.h"

#include "ui/community/DrawingKit.h"
#include "ui/community/PlainEscape.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/share/FormClicks.h"
#include "ui/community/share/SheetPieces.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::SheetProblem;
using logic::SheetStage;

constexpr TypeSpec chipType = type::caps;
constexpr TypeSpec smallType = type::bodySmall;
constexpr TypeSpec headerTitleType = type::heading;
// The margin is the total taken off each dimension, so 24 remain on either side of the panel.
constexpr int maxPanelWidth = 1200, maxPanelHeight = 776, margin = 48;
// The left column starts 24 into the panel and ends at 376, which leaves a gap of 52 before the
// right column at 428.
constexpr int leftWidth = 352, rightOffset = 428, cardWaveHeight = 130;

// `drumChips[i]` stands for `drumRows[i]`; `refresh` relies on the two having the same order.
constexpr const auto& drumRows = shareDrumRows;

// Text for the footer beside the buttons. A problem without a line of its own gives null like no
// problem at all, so the footer then shows just the size, while the share button still follows
// `problem()`.
const char* footerMessage(SheetProblem problem)
{
    switch (problem) {
    case SheetProblem::name: return "Give it a name.";
    case SheetProblem::description: return "Check the description.";
    case SheetProblem::handle: return "Choose a handle first.";
    case SheetProblem::rights: return "Tick the box to confirm you may share these samples.";
    default: return nullptr;
    }
}

} // namespace

// The child views are given the member `hooks`, since `given` has been moved from by then. Members
// are initialised in the order of their declaration, so `hooks` has to be declared before both
// views.
ShareSheet::ShareSheet(logic::ShareSheetModel& shared, ShareSheetHooks given)
    : model(shared), hooks(std::move(given)), progress(model, hooks), blocked(model, hooks)
{
    closeButton.onClick = [this] {
        if (hooks.dismiss)
            hooks.dismiss();
    };
    addAndMakeVisible(closeButton);

    styleSheetField(nameField, "Name", false);
    // The limits on the fields only cap what can be typed; whether a text is acceptable is decided
    // by the model's checks.
    nameField.setInputRestrictions(256);
    nameField.onTextChange = [this] {
        model.name = nameField.getText().toStdString();
        refresh();
    };
    styleSheetField(tagField, "Add a tag", false);
    styleTagField(tagField);
    tagField.setInputRestrictions(64);
    tagField.onReturnKey = [this] { commitTags(); };
    // A comma ends a tag just as Return does, also when it arrives inside pasted text.
    // `commitTags` clears the field without a notification, so this handler is not entered again.
    tagField.onTextChange = [this] {
        if (tagField.getText().containsChar(','))
            commitTags();
    };
    styleSheetField(descriptionField, "Tell people how it was recorded and what it suits.", true);
    descriptionField.setInputRestrictions(2200);
    descriptionField.onTextChange = [this] {
        model.description = descriptionField.getText().toStdString();
        refresh();
    };
    styleSheetField(handleField, "Your handle", false);
    handleField.setInputRestrictions(160);
    // Each keystroke goes to the draft, so `refresh` can enable or disable the save button at
    // once.
    handleField.onTextChange = [this] {
        model.handle.setDraft(handleField.getText().toStdString());
        refresh();
    };
    handleField.onReturnKey = [this] { saveHandle(); };
    // Added hidden, as are the chips and buttons below; `refresh` decides what the current stage
    // shows.
    for (auto* field : {&nameField, &tagField, &descriptionField, &handleField})
        addChildComponent(*field);

    drumChips = makeShareDrumChips(model.drum, [this] { refresh(); });
    for (auto& chip : drumChips)
        addChildComponent(*chip);

    save.onClick = [this] { saveHandle(); };
    cancel.onClick = [this] {
        if (hooks.dismiss)
            hooks.dismiss();
    };
    // The problem is tested again at the click, so sending does not depend on the button's enabled
    // state being up to date.
    share.onClick = [this] {
        if (model.problem() == SheetProblem::none && hooks.send)
            hooks.send();
    };
    // The casts give the list one element type, which the loop over different component classes
    // needs.
    for (juce::Component* child : {static_cast<juce::Component*>(&save), static_cast<juce::Component*>(&cancel),
                                   static_cast<juce::Component*>(&share), static_cast<juce::Component*>(&progress),
                                   static_cast<juce::Component*>(&blocked)})
        addChildComponent(*child);

    setName("Share to the Community");
    setTitle("Share to the Community");
    setWantsKeyboardFocus(true);
    // Comes after all children and chips exist, because it sets their state and lays them out.
    refresh();
    startTimer(500);
}

ShareSheet::~ShareSheet()
{
    stopTimer();
}

// The form exists in this one stage; layout, painting and mouse presses all ask here.
bool ShareSheet::editing() const
{
    return model.stage == SheetStage::ready;
}

// Brings every control in line with the model. It may be called after any change and as often as
// needed, since it sets control states without notifications and so does not set off the handlers
// that call it.
void ShareSheet::refresh()
{
    const bool e = editing();
    // The fields are filled once per preparation. Later refreshes must leave them alone, or each
    // keystroke would reset the text under the cursor. Going back to preparing clears the flag, so
    // the next file's texts are loaded.
    if (e && !seeded) {
        seeded = true;
        nameField.setText(core::utf8(model.name), juce::dontSendNotification);
        descriptionField.setText(core::utf8(model.description), juce::dontSendNotification);
    } else if (model.stage == SheetStage::preparing) {
        seeded = false;
    }
    for (auto* field : {&nameField, &tagField, &descriptionField})
        field->setVisible(e);
    for (auto& chip : drumChips)
        chip->setVisible(e);
    // Has to run before `resized` below, which places the chips it creates.
    rebuildArtChips(e);

    const bool handleEditing = e && model.handle.editing;
    handleField.setVisible(handleEditing);
    save.setVisible(handleEditing);
    save.setEnabled(!model.handle.saving && model.handle.draftError().empty());
    // The draft is put in only while the field is empty, so text already typed is kept.
    if (handleEditing && handleField.isEmpty() && !model.handle.draft.empty())
        handleField.setText(core::utf8(model.handle.draft), juce::dontSendNotification);

    // Both buttons are there from the start, but share stays disabled until the file is ready and
    // the model reports no problem.
    const bool early = model.stage == SheetStage::preparing || e;
    cancel.setVisible(early);
    share.setVisible(early);
    share.setEnabled(e && model.problem() == SheetProblem::none);

    const auto stage = model.stage;
    // These four stages belong to `progress` and store samples to `blocked`, so at most one of the
    // two views is visible.
    progress.setVisible(stage == SheetStage::sending || stage == SheetStage::live || stage == SheetStage::duplicate ||
                        stage == SheetStage::refused);
    blocked.setVisible(stage == SheetStage::storeSamples);
    if (progress.isVisible())
        progress.refresh();
    if (blocked.isVisible())
        blocked.refresh();

    for (std::size_t i = 0; i < drumChips.size(); ++i)
        drumChips[i]->setToggleState(model.drum == drumRows[i].key, juce::dontSendNotification);
    // Called even when the size is unchanged, because the heights of the tag and handle boxes and
    // the chips depend on the model.
    resized();
    repaint();
}

// Chips are made anew only when the number of articulations changes. Other calls just update them,
// which matters because a chip's own click leads here through `refresh` and must not destroy the
// chip while its handler runs.
void ShareSheet::rebuildArtChips(bool visible)
{
    const auto& articulations = model.preparation.articulations;
    if (artChips.size() != articulations.size()) {
        for (auto& chip : artChips)
            removeChildComponent(chip.get());
        artChips.clear();
        artIds.clear();
        for (const auto& row : articulations) {
            // An articulation without a name is shown by its number: number 3 gives "ART 3".
            const auto text = row.name.empty() ? "ART " + juce::String(row.number) : core::utf8(row.name).toUpperCase();
            auto chip = std::make_unique<widgets::B6Chip>(text);
            // The chip does not toggle itself; its state follows `previewArt` in the loop below,
            // so exactly the chosen one is lit.
            chip->setClickingTogglesState(false);
            const auto id = static_cast<std::int32_t>(row.number);
            chip->onClick = [this, id] {
                if (std::ranges::find(artIds, id) != artIds.end())
                    model.previewArt = id;
                refresh();
                if (hooks.previewArticulation)
                    hooks.previewArticulation(static_cast<unsigned>(id));
            };
            addChildComponent(*chip);
            artChips.push_back(std::move(chip));
            artIds.push_back(id);
        }
    }
    // `artChips` and `artIds` are filled and cleared together, so one index serves both.
    for (std::size_t i = 0; i < artChips.size(); ++i) {
        artChips[i]->setToggleState(artIds[i] == model.previewArt, juce::dontSendNotification);
        artChips[i]->setVisible(visible);
    }
}

// When `commitTagText` returns false the text stays in the field for the user to correct, and
// `tagError` is drawn with the suggestions.
void ShareSheet::commitTags()
{
    if (commitTagText(tagField.getText().toStdString(), model.tags, model.tagError))
        tagField.setText({}, juce::dontSendNotification);
    refresh();
}

// Reached from the save button and from Return. The sheet is refreshed before the hook runs, so it
// already shows the handle's new state; without a handle to save the hook is not called.
void ShareSheet::saveHandle()
{
    const auto handle = takeHandleToSave(model.handle, handleField);
    refresh();
    if (handle && hooks.saveHandle)
        hooks.saveHandle(*handle);
}

// The centred panel, limited to 1200 by 776. A window of 1600 by 900 gives 1200 by 776 at 200, 62;
// one of 1000 by 700 gives 952 by 652 at 24, 24. In a window smaller than the margin the size is
// 0, never negative.
juce::Rectangle<int> ShareSheet::panelBounds() const
{
    const int w = getWidth() - margin < 1 ? 0 : std::min(getWidth() - margin, maxPanelWidth);
    const int h = std::max(std::min(getHeight() - margin, maxPanelHeight), 0);
    return {getWidth() / 2 - w / 2, getHeight() / 2 - h / 2, w, h};
}

void ShareSheet::resized()
{
    const auto panel = panelBounds();
    const int x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    closeButton.setBounds(x + w - 58, y + 21, 34, 34);
    for (auto* cardView : {static_cast<juce::Component*>(&progress), static_cast<juce::Component*>(&blocked)})
        cardView->setBounds(getLocalBounds());
    // JUCE calls `resized` on a child only when its size changes, and then before these lines have
    // set the new panel. The explicit calls make both views lay out again with the current panel.
    progress.panelBounds = panel;
    blocked.panelBounds = panel;
    progress.resized();
    blocked.resized();
    progress.repaint();
    blocked.repaint();
    const int b = share.bestWidth();
    // The buttons are placed from the right: share ends 24 before the panel's edge, and cancel
    // ends 10 before share. The footer text in `paintForm` is measured from cancel.
    share.setBounds(x + 24 + std::max(w - 48, 0) - b, y + h - 55, b, 40);
    const int c = cancel.bestWidth();
    cancel.setBounds(share.getX() - c - 10, share.getY(), c, 40);
    if (editing())
        layoutForm(panel);
}

// Cuts both columns from the top down and stores the rectangles for painting and hit tests. The
// bare slices are gaps or room for labels.
void ShareSheet::layoutForm(juce::Rectangle<int> panel)
{
    const int x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    // Takes off the header of 76, the footer of 70 and 22 above and below the columns: a panel 776
    // high leaves 586. Each step stops at 0, so a low window gives no negative height.
    const int columnHeight = std::max(std::max(std::max(h - 76, 0) - 70, 0) - 44, 0);

    const int left = x + 24;
    juce::Rectangle<int> rest(left, y + 98, leftWidth, columnHeight);
    sliceTop(rest, 30);
    card = sliceTop(rest, 196);
    // The play button sits 85 below the card's top and is 34 high, so it ends 11 above the bottom
    // of the waveform, the same distance as from the left edge.
    cardPlay = {card.getX() + 11, card.getY() + cardWaveHeight - 45, 34, 34};
    sliceTop(rest, 20);
    previewRow = sliceTop(rest, 16);
    sliceTop(rest, 10);
    flowChips(rest, left, leftWidth, artChips);
    sliceTop(rest, 20);
    coverRow = sliceTop(rest, 16);
    sliceTop(rest, 10);
    coverBox = sliceTop(rest, 54);
    sliceTop(rest, 20);
    // Whatever height is left goes to the privacy notes, which stop when it runs out.
    notesArea = rest;

    // Leaves 28 free at the panel's right edge: a panel 1200 wide gives a column of 744.
    const int right = x + rightOffset, width = std::max(w - 456, 0);
    juce::Rectangle<int> col(right, y + 98, width, columnHeight);
    nameRow = sliceTop(col, 16);
    sliceTop(col, 7);
    nameField.setBounds(sliceTop(col, 40));
    sliceTop(col, 16);
    drumRow = sliceTop(col, 16);
    sliceTop(col, 7);
    {
        const auto row = sliceTop(col, 30);
        int cx = row.getX();
        for (auto& chip : drumChips) {
            // A chip that does not fit is cut at the row's end and those after it get width 0.
            // With 100 left, a chip wanting 120 gets 100, and the next finds -6 and gets 0.
            const int cw = std::max(std::min(chip->bestWidth(), row.getRight() - cx), 0);
            chip->setBounds(cx, row.getY(), cw, row.getHeight());
            cx += cw + 6;
        }
    }
    sliceTop(col, 16);
    tagsRow = sliceTop(col, 16);
    sliceTop(col, 7);
    // The box is laid out before its height is sliced off, because that height depends on the
    // tags.
    tagLayout = layoutTagBox(right, col.getY(), width, model.tags);
    tagField.setBounds(tagLayout.field);
    sliceTop(col, tagLayout.box.getHeight());
    sliceTop(col, 6);
    suggestionRow = sliceTop(col, 24);
    // One rectangle for each suggestion, matched by index in `mouseDown`.
    suggestionChips = layoutSuggestions(suggestionRow, model.suggestedTags());
    sliceTop(col, 16);
    descriptionRow = sliceTop(col, 16);
    sliceTop(col, 7);
    descriptionField.setBounds(sliceTop(col, 80));
    sliceTop(col, 16);
    handleLayout = layoutHandleBox(sliceTop(col, handleBoxHeight(model.handle)), model.handle, save.bestWidth());
    handleField.setBounds(handleLayout.field);
    save.setBounds(handleLayout.save);
    sliceTop(col, 16);
    rights = sliceTop(col, 46);
}

void ShareSheet::paint(juce::Graphics& g)
{
    const auto panel = panelBounds();
    const int x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    drawSheetBackdrop(g, getLocalBounds(), panel);
    // The id can also arrive while the sheet is open, when `ShareSessions` finds the file in its
    // ledger; the title then changes with the next repaint.
    const juce::String title = model.qubId.empty() ? "SHARE TO THE COMMUNITY" : "SHARE A NEW VERSION";
    const juce::Rectangle<int> header(x, y, w, sheetHeaderHeight);
    drawSheetHeader(g, header, title, {});
    // With store samples the header shows the name in a pill after the title instead of the steps.
    if (model.stage == SheetStage::storeSamples) {
        const auto pill = core::utf8(model.validatedName()).toUpperCase();
        const int tw = textWidthCeil(pill, chipType);
        drawPill(
            g, juce::Rectangle<int>(x + 24 + textWidthCeil(title, headerTitleType) + 18, y + 25, tw + 28, 26).toFloat(),
            pill, chipType, themeColour(ThemeColour::text), themeColour(ThemeColour::outline),
            themeColour(ThemeColour::raised));
    } else {
        using S = StepState;
        // The starting value covers preparing and ready. Duplicate and refused stay on the second
        // step, because the share did not get to live.
        std::array<S, 3> steps{S::current, S::ahead, S::ahead};
        if (model.stage == SheetStage::live)
            steps = {S::done, S::done, S::current};
        else if (model.stage == SheetStage::sending || model.stage == SheetStage::duplicate ||
                 model.stage == SheetStage::refused)
            steps = {S::done, S::current, S::ahead};
        // The close button starts 58 from the right edge, so taking off 86 keeps the steps 28
        // clear of it.
        drawShareSteps(g, {x, y, std::max(w - 86, 0), sheetHeaderHeight}, steps);
    }
    // The remaining stages draw their content in `progress` and `blocked`.
    if (model.stage == SheetStage::preparing)
        paintText(g, core::utf8("Reading the QUB\xE2\x80\xA6"), type::body, ThemeColour::textMuted,
                  {x, y + 76, w, std::max(h - 146, 0)}, juce::Justification::centred);
    else if (editing())
        paintForm(g, panel);
}

// Draws into the rectangles of the last `layoutForm`, so a change that moves anything has to go
// through `refresh`, not a bare repaint.
void ShareSheet::paintForm(juce::Graphics& g, juce::Rectangle<int> panel)
{
    const int x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    const auto muted = static_cast<int>(ThemeColour::textMuted);
    drawSidePanel(g, {x, y + 76, w, std::max(h - 146, 0)}, 400);
    drawSectionLabel(g, {x + 24, y + 98, leftWidth, 16}, "HOW OTHERS WILL SEE IT", muted);
    drawShareCard(g, card, cardWaveHeight, model.previewPeaks(), model.drum, model.validatedName(), model.byline(),
                  &cardPlay, true);
    drawSectionLabel(g, previewRow, "PREVIEW HIT", muted);
    drawSectionLabel(g, coverRow, "COVER", muted);
    fillAndStrokeThemed(g, coverBox.toFloat(), Theme::cornerRadius, ThemeColour::accentWash, ThemeColour::accent);
    // The two lines meet at the middle of the box: with a height of 54 the upper one ends at 27
    // and the lower one starts at 29.
    const int half = coverBox.getHeight() / 2;
    paintText(g, "Drawn from the sound", type::bodyStrong, ThemeColour::textStrong,
              {coverBox.getX(), coverBox.getY() + 6, coverBox.getWidth(), std::max(coverBox.getHeight() - half - 6, 0)},
              juce::Justification::centredBottom);
    paintText(g, "Its own waveform, as everyone will see it", smallType, ThemeColour::textMuted,
              {coverBox.getX(), coverBox.getY() + half + 2, coverBox.getWidth(),
               std::max(coverBox.getHeight() - half - 2, 0)},
              juce::Justification::centredTop);

    if (const auto notes = model.privacyNotes(); !notes.empty()) {
        // Works on a copy, so `notesArea` is still whole at the next paint.
        auto rest = notesArea;
        drawSectionLabel(g, sliceTop(rest, 16), core::utf8("BEFORE IT\xE2\x80\x99S SENT"), muted);
        sliceTop(rest, 8);
        g.setFont(makeFont(smallType));
        g.setColour(themeColour(ThemeColour::text));
        for (const auto& line : notes) {
            // Each note takes 36, room for two lines, and no new one starts with 17 or less left.
            // A height of 80 takes two notes and stops with 8 over.
            if (rest.getHeight() <= 17)
                break;
            g.drawFittedText(core::utf8(line), sliceTop(rest, 36), juce::Justification::topLeft, 2, 1.0f);
        }
    }

    drawSectionLabel(g, nameRow, "NAME", muted);
    // An empty name gets no warning here; the footer already asks for one.
    if (const auto error = logic::nameError(model.name); !model.name.empty() && !error.empty())
        paintText(g, core::utf8(error), smallType, ThemeColour::warning, nameRow, juce::Justification::centredRight,
                  Overflow::Ellipsis);
    drawSectionLabel(g, drumRow, "DRUM", muted);
    drawSectionLabel(g, tagsRow, "TAGS", muted);
    paintTagBox(g, tagLayout, model.tags);
    paintSuggestions(g, suggestionRow, suggestionChips, model.suggestedTags(), model.tagError);
    drawSectionLabel(g, descriptionRow, "DESCRIPTION", muted);
    if (const auto error = model.descriptionError(); !error.empty())
        paintText(g, core::utf8(error), smallType, ThemeColour::warning, descriptionRow,
                  juce::Justification::centredRight, Overflow::Ellipsis);
    paintHandleBox(g, handleLayout, model.handle, model.drum, handleField.getText());

    // The box is only painted. Presses on it are found in `mouseDown` through `rights`, which
    // covers the text beside it as well.
    drawCheckBox(g, juce::Rectangle<int>(rights.getX(), rights.getY() + 2, 18, 18).toFloat(), model.rightsConfirmed);
    paintText(
        g, "I recorded these samples myself, or I have the right to share them.", type::body, ThemeColour::textStrong,
        {rights.getX() + 30, rights.getY(), std::max(rights.getWidth() - 30, 0), std::min(rights.getHeight(), 22)},
        juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, "Everyone can use shared QUBs in their music. Nobody can sell them as samples.", smallType,
              ThemeColour::textMuted,
              {rights.getX() + 30, rights.getY() + 22, std::max(rights.getWidth() - 30, 0),
               std::max(std::min(rights.getHeight() - 22, 20), 0)},
              juce::Justification::centredLeft, Overflow::Ellipsis);

    // On a narrow panel cancel can come close to the left edge. With the panel at 0 and cancel at
    // 30, the footer starts at 14 with width 0 instead of reaching under the button.
    const int footerX = std::min(cancel.getX() - 16, x + 24);
    const juce::Rectangle<int> footer(footerX, y + h - 70, std::max(cancel.getX() - 16 - (x + 24), 0), 70);
    const auto size = core::utf8(model.sizeLine());
    if (const char* message = footerMessage(model.problem())) {
        // The message keeps its full width next to the buttons, and the size line gets what is
        // left, 16 less, and is shortened if need be.
        const int c = textWidthCeil(message, smallType) + 4;
        paintText(g, message, smallType, ThemeColour::warning,
                  {footer.getRight() - c, footer.getY(), c, footer.getHeight()}, juce::Justification::centredRight);
        paintText(g, size, smallType, ThemeColour::textMuted,
                  {footer.getX(), footer.getY(), std::max(footer.getWidth() - c - 16, 0), footer.getHeight()},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    } else {
        paintText(g, size, smallType, ThemeColour::textMuted, footer, juce::Justification::centredLeft,
                  Overflow::Ellipsis);
    }
}

// Handles the parts that are painted and not components of their own; fields, chips and buttons
// receive their presses themselves. The first match wins.
void ShareSheet::mouseDown(const juce::MouseEvent& event)
{
    if (!editing())
        return;
    const auto at = event.getPosition();
    if (cardPlay.contains(at)) {
        // A negative `previewArt` becomes 0, since the cast to unsigned would turn it into a huge
        // number.
        if (hooks.previewArticulation)
            hooks.previewArticulation(static_cast<unsigned>(std::max(model.previewArt, 0)));
        return;
    }
    if (pressFormControl({rights, handleLayout, tagLayout, handleField, model.rightsConfirmed, model.handle, model.tags,
                          model.tagError},
                         at, [this] { refresh(); }))
        return;
    const auto suggestions = model.suggestedTags();
    // The rectangles come from the last layout and the list is fetched now, so both lengths bound
    // the index.
    for (std::size_t i = 0; i < suggestionChips.size() && i < suggestions.size(); ++i)
        if (suggestionChips[i].contains(at)) {
            model.addTag(suggestions[i]);
            refresh();
            return;
        }
}

// Escape first takes away an open notice, and only the next press dismisses the sheet. Other keys
// return false and travel on to the parent component.
bool ShareSheet::keyPressed(const juce::KeyPress& key)
{
    if (!isPlainEscape(key))
        return false;
    if (!model.notice.empty()) {
        model.notice.clear();
        refresh();
    } else if (hooks.dismiss) {
        hooks.dismiss();
    }
    return true;
}

// While sending, the sheet is redrawn twice a second even when no progress comes in; in the other
// stages a tick does nothing.
void ShareSheet::timerCallback()
{
    if (model.stage == SheetStage::sending)
        repaint();
}

} // namespace bt6::ui::community
