/*
 * Lays out, paints and drives a report card whose parts are all placed from the component's
 * centre. The reason rows are painted rather than being child components, so painting and hit
 * testing share one row rectangle and a click only changes `reason` and repaints. The note and the
 * two buttons are real children, placed in `resized()`. The ways out end in the owner's callbacks:
 * `send()` passes on the reason and note, the others ask for the close, and none of them hides the
 * dialog here.
 */
#include "ui/community/detail/ReportDialog.h"

#include "ui/community/PlainEscape.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::community {
namespace {

constexpr TypeSpec titleType = type::section;
constexpr int cardWidth = 440, cardHeight = 330, innerWidth = 400, rowHeight = 30;

} // namespace

ReportDialog::ReportDialog()
{
    setName("Community report");
    setTitle("Report this QUB");
    setWantsKeyboardFocus(true);

    note.setMultiLine(true, true);
    note.setReturnKeyStartsNewLine(true);
    // The limit counts characters, so the UTF-8 text handed to `onSend` can take more bytes than
    // `noteLimit`.
    note.setInputRestrictions(noteLimit);
    note.setFont(makeFont(type::body));
    note.setTitle("Report note");
    // The field takes Escape for itself; it closes the dialog all the same.
    note.onEscapeKey = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible(note);

    sendButton.variant = widgets::B6Button::Variant::Primary;
    sendButton.onClick = [this] { send(); };
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible(sendButton);
    addAndMakeVisible(cancelButton);
}

ReportDialog::~ReportDialog() = default;

void ReportDialog::setNotice(const juce::String& text)
{
    notice = text;
    repaint();
}

void ReportDialog::send()
{
    if (!onSend)
        return;
    // `reason` is a public field, so the clamp keeps any value inside the four entries: -1 gives
    // the first, 9 the last.
    const auto& chosen = reportReasons[static_cast<std::size_t>(std::clamp(reason, 0, 3))];
    onSend(chosen.id, note.getText().toStdString());
}

juce::Rectangle<int> ReportDialog::cardBounds() const
{
    return {getWidth() / 2 - cardWidth / 2, getHeight() / 2 - cardHeight / 2, cardWidth, cardHeight};
}

// Rows run from 113 above the centre to 7 below it (-113 + 4 * 30), which leaves 10 pixels before
// the note at +17. A fifth reason would run into the note.
juce::Rectangle<int> ReportDialog::reasonRow(int index) const
{
    return {getWidth() / 2 - innerWidth / 2, getHeight() / 2 - 113 + rowHeight * index, innerWidth, rowHeight};
}

void ReportDialog::resized()
{
    const int cx = getWidth() / 2, cy = getHeight() / 2;
    note.setBounds(cx - 200, cy + 17, innerWidth, 62);
    // The buttons are placed from right to left by their label widths: SEND REPORT ends at the
    // content's right edge, and CANCEL sits 10 pixels to its left.
    const int s = sendButton.bestWidth(), c = cancelButton.bestWidth();
    sendButton.setBounds(cx + 200 - s, cy + 117, s, 32);
    cancelButton.setBounds(sendButton.getX() - c - 10, cy + 117, c, 32);
}

void ReportDialog::paint(juce::Graphics& g)
{
    // The editor's colours are read as it opens, so that a palette switch reaches it too.
    note.setTextToShowWhenEmpty("Anything we should know", themeColour(ThemeColour::textMuted));
    note.setColour(juce::TextEditor::backgroundColourId, themeColour(ThemeColour::well));
    note.setColour(juce::TextEditor::textColourId, themeColour(ThemeColour::text));
    note.setColour(juce::TextEditor::outlineColourId, themeColour(ThemeColour::outline));
    note.setColour(juce::TextEditor::focusedOutlineColourId, themeColour(ThemeColour::outlineHover));
    note.setColour(juce::CaretComponent::caretColourId, themeColour(ThemeColour::accent));

    g.fillAll(themeColour(ThemeColour::scrim));
    fillAndStrokeThemed(g, cardBounds().toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);

    const int cx = getWidth() / 2, cy = getHeight() / 2;
    paintText(g, "REPORT THIS QUB", titleType, ThemeColour::accent, {cx - 200, cy - 157, innerWidth, 44});

    const auto rowFont = makeFont(type::body);
    for (int i = 0; i < static_cast<int>(reportReasons.size()); ++i) {
        const auto row = reasonRow(i).toFloat();
        const float x0 = row.getX(), yi = row.getY();
        const bool chosen = i == reason;
        g.setColour(themeColour(chosen ? ThemeColour::accent : ThemeColour::outline));
        // The inset of 0.75 is half the stroke, so the ring fills exactly 16 by 16 pixels and is
        // centred in the row's height of 30. The dot below shares that centre.
        g.drawEllipse(x0 + 0.75f, yi + 7.75f, 14.5f, 14.5f, 1.5f);
        if (chosen) {
            g.setColour(themeColour(ThemeColour::accent));
            g.fillEllipse(x0 + 4.0f, yi + 11.0f, 8.0f, 8.0f);
        }
        g.setColour(themeColour(ThemeColour::text));
        g.setFont(rowFont);
        g.drawText(reportReasons[static_cast<std::size_t>(i)].label,
                   juce::Rectangle<float>(x0 + 26.0f, yi, 374.0f, 30.0f), juce::Justification::centredLeft, true);
    }

    if (notice.isNotEmpty()) {
        g.setColour(themeColour(ThemeColour::warning));
        g.setFont(makeFont(type::bodySmall));
        // The notice gets the room left of CANCEL. With buttons 120 and 80 wide, CANCEL starts at
        // cx - 10 and the text gets 180 pixels; the lower bound of 0 covers wider labels.
        const int width = std::max(0, cancelButton.getX() - (cx - 200) - 10);
        g.drawText(notice, juce::Rectangle<int>(cx - 200, cy + 117, width, 32), juce::Justification::centredLeft, true);
    }
}

void ReportDialog::mouseDown(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    for (int i = 0; i < static_cast<int>(reportReasons.size()); ++i)
        if (reasonRow(i).contains(at)) {
            reason = i;
            repaint();
            return;
        }
    // Reached only when no row was hit. A click elsewhere on the card does nothing.
    if (!cardBounds().contains(at) && onCancel)
        onCancel();
}

bool ReportDialog::keyPressed(const juce::KeyPress& key)
{
    if (!isPlainEscape(key))
        return false;
    if (onCancel)
        onCancel();
    // Escape counts as handled even without an `onCancel`, so it does not travel on to the parent.
    return true;
}

} // namespace bt6::ui::community
