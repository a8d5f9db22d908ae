/*
 * Lays out and paints the handle box and moves its field between showing, editing and saving.
 * layoutHandleBox() computes the rectangles once, and both the painting and the sheet's click test
 * read them, so what is drawn and what reacts stay together. An edit starts in beginHandleEdit()
 * and ends in cancelHandleEdit() or in takeHandleToSave(), which marks the field saving until the
 * answer to the save is applied.
 */
#include "ui/community/share/HandleBox.h"

#include "ui/community/DrawingKit.h"
#include "ui/community/share/SheetPieces.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::HandleState;

constexpr TypeSpec linkType = type::caps;
constexpr TypeSpec initialsType = type::buttonSmall;
constexpr TypeSpec smallType = type::bodySmall;

} // namespace

std::optional<std::string> takeHandleToSave(logic::HandleField& field, const juce::TextEditor& text)
{
    // The text field tells of its changes only on a later message, so a click right after a key would miss the key.
    if (field.editing)
        field.setDraft(text.getText().toStdString());
    auto handle = field.validatedDraft();
    // An invalid draft and a save already under way both give nothing, so a second press of SAVE
    // sends no second request.
    if (!handle || field.saving)
        return std::nullopt;
    field.saving = true;
    return handle;
}

void beginHandleEdit(logic::HandleField& field, juce::TextEditor& text, const std::function<void()>& refresh)
{
    field.beginEdit();
    // The text is set without a notification, so filling the field does not count as typing.
    text.setText(core::utf8(field.draft), juce::dontSendNotification);
    // The refresh comes before the focus: it is the sheet's chance to make the field visible, and
    // a field that is not showing is not given the keyboard.
    refresh();
    if (text.isShowing())
        text.grabKeyboardFocus();
}

void cancelHandleEdit(logic::HandleField& field)
{
    field.editing = false;
    field.error.clear();
}

int handleBoxHeight(const logic::HandleField& field) noexcept
{
    // The 86 are a margin of 10, the title's 18, 36 for the input row with its gap, 12 for the
    // hint and a margin of 10.
    return field.editing ? 86 : 58;
}

HandleBoxLayout layoutHandleBox(juce::Rectangle<int> box, const logic::HandleField& handle, int saveBestWidth)
{
    HandleBoxLayout out;
    out.box = box;
    // The row is filled from the right. In a box at x 0 and 400 wide with a SAVE of 70, SAVE
    // starts at 316 and the field runs from 14 to 308; a CANCEL of 60 would start at 248 and end
    // the field at 240. The clamps keep sizes from going negative in a box that is too small.
    if (handle.editing) {
        const int innerX = box.getX() + 14, inner = std::max(box.getWidth() - 28, 0);
        const int rowTop = box.getY() + 10 + std::min(std::max(box.getHeight() - 20, 0), 18);
        const int rowHeight = std::min(std::max(box.getBottom() - 10 - rowTop, 0), 32);
        const int saveWidth = std::min(inner, saveBestWidth);
        out.save = {innerX + inner - saveWidth, rowTop, saveWidth, rowHeight};
        int fieldEnd = out.save.getX() - 8;
        // Without a known handle there is nothing to go back to, so the link stays empty: it is
        // not painted and no click hits it.
        if (handle.state == HandleState::known) {
            const int left = std::max(out.save.getX() - 8 - innerX, 0);
            const int w = std::min(left, textWidthCeil("CANCEL", linkType) + 8);
            out.cancelLink = {out.save.getX() - 8 - w, rowTop, w, rowHeight};
            fieldEnd = out.cancelLink.getX() - 8;
        }
        out.field = {innerX, rowTop, std::max(fieldEnd - innerX, 0), rowHeight};
        return out;
    }
    const int w = textWidthCeil("CHANGE", linkType) + 12;
    out.changeLink = {box.getRight() - w - 14, box.getY() + box.getHeight() / 2 - 12, w, 24};
    return out;
}

void paintHandleBox(juce::Graphics& g, const HandleBoxLayout& layout, const logic::HandleField& handle,
                    const std::string& drumKey, const juce::String& typed)
{
    const auto box = layout.box;
    fillAndStrokeThemed(g, box.toFloat(), Theme::cornerRadius, ThemeColour::sheetTop, ThemeColour::divider);
    const bool known = handle.state == HandleState::known;
    if (handle.editing) {
        const int x = box.getX() + 14, width = std::max(box.getWidth() - 28, 0);
        int top = box.getY() + 10;
        const int first = std::min(std::max(box.getHeight() - 20, 0), 18);
        paintText(g, known ? "Change your handle" : "Choose a handle to share under", type::body,
                  ThemeColour::textStrong, {x, top, width, first}, juce::Justification::centredLeft,
                  Overflow::Ellipsis);
        top += first;
        const int rest = std::max(box.getBottom() - 10 - top, 0);
        top += std::min(rest, 36);
        const juce::Rectangle<int> hint(x, top, width, std::max(box.getBottom() - 10 - top, 0));
        // An error stored in the field goes before the hint worked out from the typed text.
        if (!handle.error.empty()) {
            paintText(g, core::utf8(handle.error), smallType, ThemeColour::warning, hint,
                      juce::Justification::centredLeft, Overflow::Ellipsis);
        } else {
            // A throwaway field checks the typed text, so painting leaves the real one untouched
            // and the hint follows the editor even when the stored draft lags behind.
            logic::HandleField typedField;
            typedField.setDraft(typed.toStdString());
            const auto problem = typed.isNotEmpty() ? typedField.draftError() : std::string();
            paintText(g,
                      problem.empty() ? juce::String("Pick any name you like; your email is never shown.")
                                      : core::utf8(problem),
                      smallType, ThemeColour::textMuted, hint, juce::Justification::centredLeft, Overflow::Ellipsis);
        }
        if (!layout.cancelLink.isEmpty())
            paintText(g, "CANCEL", linkType, ThemeColour::textMuted, layout.cancelLink, juce::Justification::centred);
        return;
    }
    const juce::Rectangle<float> disc(box.getX() + 14.0f, box.getY() + box.getHeight() / 2 - 15.0f, 30.0f, 30.0f);
    g.setColour(drumKindColour(drumKey));
    g.fillEllipse(disc);
    paintText(g, initialsOf(handle.handle.empty() ? std::string("?") : handle.handle), initialsType,
              ThemeColour::background, disc.toNearestInt(), juce::Justification::centred);
    const int textX = box.getX() + 56;
    // Text starts at 56, after the inset of 14, the disc of 30 and a gap of 12. With a box of 400
    // and a link of 70 it gets 254.
    const int width = std::max(std::max(box.getWidth() - 56, 0) - layout.changeLink.getWidth() - 20, 0);
    // The two lines share the height less 8 at each end: 58 gives 42, so 21 each. An odd pixel
    // goes to the second line.
    const int G = std::max(box.getHeight() - 16, 0);
    paintText(g, known ? "Shared as " + core::utf8(handle.handle) : juce::String("Shared under your handle"),
              type::body, ThemeColour::textStrong, {textX, box.getY() + 8, width, G / 2},
              juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, "Your handle. Pick any name you like; your email is never shown.", smallType, ThemeColour::textMuted,
              {textX, box.getY() + 8 + G / 2, width, G - G / 2}, juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, "CHANGE", linkType, ThemeColour::accent, layout.changeLink, juce::Justification::centredRight);
}

} // namespace bt6::ui::community
