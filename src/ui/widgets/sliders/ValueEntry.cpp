/*
 * Opens a one-line text field over a slider, reads the number typed there and sets it on the
 * slider. The field and the slider pointer are set together in open() and dropped together in
 * close(), so one entry serves one slider at a time. Return and loss of focus both go through
 * commit(), which parses, maps and clips the text, closes the field and then sets the value. The
 * right-click menu is another way in: it either calls open() or sets the default directly.
 */
#include "ui/widgets/sliders/ValueEntry.h"

#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/B6LookAndFeel.h"

namespace bt6::ui::widgets {
namespace {

constexpr int leastFieldWidth = 72;
constexpr int fieldHeight = 22;

// Listeners get a drag start, the change and a drag end, as if the user had moved the slider once.
// The notification is synchronous, so the change arrives before the scope sends the drag end.
void setAsOneGesture(juce::Slider& slider, double value)
{
    const juce::Slider::ScopedDragNotification gesture(slider);
    slider.setValue(value, juce::sendNotificationSync);
}

std::unique_ptr<juce::TextEditor> makeField(const juce::String& label, const juce::String& hint)
{
    auto field = std::make_unique<juce::TextEditor>();
    setNameAndTitle(*field, (label.isEmpty() ? "Value" : label) + ": type a value");
    styleTextField(*field);
    // Must follow styleTextField, which sets the accent colour for the same id.
    field->setColour(juce::TextEditor::focusedOutlineColourId, themeColour(ThemeColour::outline));
    field->setJustification(juce::Justification::centred);
    field->setIndents(4, 0);
    field->setTooltip(hint);
    field->setTextToShowWhenEmpty(hint, themeColour(ThemeColour::textMuted));
    return field;
}

} // namespace

void ValueEntry::open(juce::Slider& target, const juce::String& text, const juce::String& label,
                      const juce::String& unit, TypedValueMapping mapping)
{
    // Drops a field that is still open, perhaps over another slider, before the members are
    // overwritten.
    close();
    if (!target.isEnabled() || target.getMinimum() >= target.getMaximum())
        return;

    slider = &target;
    slider->repaint();
    // commit() compares against this, so leaving the text alone never writes a rounded readout
    // back over a finer value.
    initialText = text;
    toValue = std::move(mapping);

    editor = makeField(label.isEmpty() ? target.getTitle() : label, rangeHintText(target, unit));
    editor->setText(text, false);
    editor->onReturnKey = [this] { commit(); };
    editor->onEscapeKey = [this] { close(); };
    // Return leaves unreadable text open for correction, but a field without focus is closed and
    // its text dropped.
    editor->onFocusLost = [this] {
        if (!commit())
            close();
    };

    // The field belongs to the root, where the slider's small parents cannot clip it.
    auto& root = edit::findEditorRoot(target);
    const auto area = root.getLocalArea(&target, target.getLocalBounds());
    // A slider 40 pixels wide still gets a field 72 wide, centred on it and then pushed back
    // inside the root.
    editor->setBounds(juce::Rectangle(std::max(area.getWidth(), leastFieldWidth), fieldHeight)
                          .withCentre(area.getCentre())
                          .constrainedWithin(root.getLocalBounds()));
    root.addAndMakeVisible(*editor);
    editor->selectAll();
    // JUCE expects a component to be on screen before it takes the focus.
    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

bool ValueEntry::commit()
{
    if (editor == nullptr || editor->getText() == initialText) {
        close();
        return true;
    }

    const auto typed = parseTypedValue(editor->getText().toStdString());
    if (!typed)
        return false;

    // Both locals are needed because close() clears the slider pointer and destroys the field.
    // Clipping comes after the mapping: without one, 150 in a range of 0 to 100 gives 100, and
    // "-inf" gives the minimum.
    auto& target = *slider;
    const double value = target.getRange().clipValue(toValue ? toValue(*typed) : *typed);
    close();
    setAsOneGesture(target, value);
    return true;
}

void ValueEntry::close()
{
    if (auto* edited = std::exchange(slider, nullptr))
        edited->repaint();
    editor.reset();
}

juce::String rangeHintText(const juce::Slider& slider, const juce::String& unit)
{
    const auto range =
        core::utf8(formatValueText(slider.getMinimum(), 3) + " – " + formatValueText(slider.getMaximum(), 3));
    return unit.isEmpty() ? range : range + " " + unit;
}

void showSliderValueMenu(ValueEntry& entry, juce::Slider& slider, const juce::String& currentText,
                         const juce::String& label, const juce::String& unit, const juce::String& defaultText,
                         TypedValueMapping toValue)
{
    // Numbered from 1 because JUCE reports 0 when the menu is dismissed without a choice.
    enum Item { typeValue = 1, resetValue };

    juce::PopupMenu menu;
    menu.addItem(typeValue, core::utf8("Type a value…"), slider.isEnabled());
    menu.addItem(resetValue, "Reset to default" + (defaultText.isEmpty() ? defaultText : " (" + defaultText + ")"),
                 slider.isEnabled() && slider.isDoubleClickReturnEnabled());
    menu.setLookAndFeel(&slider.getLookAndFeel());
    // The menu outlives this call, so the texts are copied and the slider is held by a pointer
    // that turns null if it is deleted. The entry is a plain reference, used only after that
    // pointer has been checked.
    menu.showMenuAsync(edit::menuOptionsFor(slider),
                       [=, &entry, target = juce::Component::SafePointer(&slider)](int item) mutable {
                           if (target != nullptr && item == typeValue)
                               entry.open(*target, currentText, label, unit, toValue);
                           else if (target != nullptr && item == resetValue)
                               setAsOneGesture(*target, target->getDoubleClickReturnValue());
                       });
}

} // namespace bt6::ui::widgets
