/*
 * Lays out and paints a confirmation card over a dimmed page and turns clicks and Escape into two
 * callbacks. Texts and the busy flag arrive together through setContent, and the presence of a
 * note picks one of two card heights. Painting, button layout and the test for clicks beside the
 * card all start from cardBounds, so they stay in step when the height changes.
 */
#include "ui/community/myshares/UnshareDialog.h"

#include "ui/community/PlainEscape.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::community {
namespace {

constexpr TypeSpec titleType = type::title;
constexpr TypeSpec noteType = type::bodySmall;
// 412 is the 460 px card less the 24 px inset on both sides.
constexpr int textInset = 24, textWidth = 412;

} // namespace

UnshareDialog::UnshareDialog(const juce::String& confirmText, const juce::String& name)
    : confirmButton(confirmText, widgets::B6Button::Variant::Primary)
{
    setName(name);
    setTitle(name);
    // Lets the dialog itself hold the focus, so keyPressed gets Escape even when neither button
    // has it.
    setWantsKeyboardFocus(true);
    // The callback is looked up at click time, so it may be set after construction; calling an
    // empty std::function would throw.
    confirmButton.onClick = [this] {
        if (onConfirm)
            onConfirm();
    };
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible(confirmButton);
    addAndMakeVisible(cancelButton);
}

UnshareDialog::~UnshareDialog() = default;

void UnshareDialog::setContent(juce::String newTitle, juce::String newBody, juce::String newNote, bool busy)
{
    title = std::move(newTitle);
    body = std::move(newBody);
    note = std::move(newNote);
    confirmButton.setEnabled(!busy);
    cancelButton.setEnabled(!busy);
    // The component's own size is unchanged, so JUCE would not lay it out again, yet a note can
    // change the card's height: from 176 to 216 the buttons move down 20 px.
    resized();
    repaint();
}

juce::Rectangle<int> UnshareDialog::cardBounds() const
{
    const int height = note.isEmpty() ? cardHeight : cardHeightWithNote;
    return {getWidth() / 2 - cardWidth / 2, getHeight() / 2 - height / 2, cardWidth, height};
}

void UnshareDialog::resized()
{
    const auto card = cardBounds();
    const int top = card.getBottom() - 50;
    const int confirmWidth = confirmButton.bestWidth(), cancelWidth = cancelButton.bestWidth();
    // 206 is half the card, 230, less the 24 px inset: the button ends level with the text.
    confirmButton.setBounds(getWidth() / 2 + 206 - confirmWidth, top, confirmWidth, 32);
    cancelButton.setBounds(confirmButton.getX() - cancelWidth - 10, top, cancelWidth, 32);
}

void UnshareDialog::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(ThemeColour::scrim));
    const auto card = cardBounds();
    const int height = card.getHeight();
    fillAndStrokeThemed(g, card.toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);

    const int x = card.getX() + textInset;
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(titleType));
    g.drawFittedText(title, {x, card.getY() + 20, textWidth, 28}, juce::Justification::centredLeft, 1, 0.85f);

    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(TypeSpec{14.0f, 400, 0.0f}));
    // Three lines of 14 px fit the 44 px box; this typeface sets the longest body on three.
    g.drawFittedText(body, {x, card.getY() + 56, textWidth, std::min(44, height - 76)}, juce::Justification::topLeft, 3,
                     1.0f);

    if (note.isNotEmpty()) {
        g.setColour(themeColour(ThemeColour::danger));
        g.setFont(makeFont(noteType));
        g.drawFittedText(note, {x, card.getY() + 100, textWidth, std::min(36, height - 120)},
                         juce::Justification::topLeft, 2, 1.0f);
    }
}

void UnshareDialog::mouseDown(const juce::MouseEvent& event)
{
    if (!cardBounds().contains(event.getPosition()) && onCancel)
        onCancel();
}

bool UnshareDialog::keyPressed(const juce::KeyPress& key)
{
    if (!isPlainEscape(key))
        return false;
    if (onCancel)
        onCancel();
    // Handled even without a callback, so Escape does not travel on to parent components.
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> UnshareDialog::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::dialogWindow);
}

} // namespace bt6::ui::community
