#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <stdexcept>

// Finds controls as a screen reader would and works them as a user would. No window is needed. Every action ends by
// delivering the queued messages, and an action that a user could not perform throws, which fails the test.
namespace bt6::test {

using ComponentTest = std::function<bool(juce::Component&)>;

/// The first component at or below `root` that passes, depth first. Hidden ones below the root are skipped.
juce::Component* findVisible(juce::Component& root, const ComponentTest&);

/// The visible control with that accessible title (UTF-8), or null.
template <typename Control = juce::Component>
Control* findControl(juce::Component& root, const std::string& title)
{
    const auto asControl = [](juce::Component* component) { return dynamic_cast<Control*>(component); };
    return asControl(findVisible(root, [&](juce::Component& candidate) {
        return candidate.getTitle().toStdString() == title && asControl(&candidate) != nullptr;
    }));
}

/// The accessible titles of all that is visible, one on each line.
std::string visibleTitles(juce::Component& root);

/// Like `findControl`, for a control that must be there.
template <typename Control = juce::Component>
Control& control(juce::Component& root, const std::string& title)
{
    if (auto* found = findControl<Control>(root, title))
        return *found;
    throw std::runtime_error("No visible control is titled \"" + title + "\". These are:\n" + visibleTitles(root));
}

inline constexpr int altKey = juce::ModifierKeys::altModifier;
inline constexpr int shiftKey = juce::ModifierKeys::shiftModifier;
inline constexpr int ctrlKey = juce::ModifierKeys::ctrlModifier;

/// Among the modifiers, it takes the left button's place.
inline constexpr int rightButton = juce::ModifierKeys::rightButtonModifier;

/// A held mouse button, for gestures that are looked at or changed midway. Points are the target's own.
class Press {
public:
    Press(juce::Component& target, juce::Point<int> at, int modifiers = 0, int clickCount = 1);

    void moveTo(juce::Point<int>);
    void setModifiers(int modifiers);
    void release();

private:
    juce::MouseEvent event() const;

    juce::Component::SafePointer<juce::Component> target;
    juce::Point<int> start, position;
    int keys, clicks;
};

void hover(juce::Component&, juce::Point<int> at, int modifiers = 0);
void click(juce::Component&, juce::Point<int> at, int modifiers = 0);
void click(juce::Component&, int modifiers = 0);
void doubleClick(juce::Component&, juce::Point<int> at, int modifiers = 0);
void doubleClick(juce::Component&, int modifiers = 0);

/// Clicks the button before the messages that still wait are handled, as a pointer's click can come, for instance
/// before a text field has told of the last key.
void clickAtOnce(juce::Button&);

/// In several steps, as a hand would.
void drag(juce::Component&, juce::Point<int> from, juce::Point<int> to, int modifiers = 0);

/// From the centre.
void dragBy(juce::Component&, juce::Point<int> offset, int modifiers = 0);

/// A positive amount is a turn away from the user.
void turnWheel(juce::Component&, juce::Point<int> at, float amount, int modifiers = 0);

/// Presses and releases the left button as the window system does, through the window's peer, so that the mouse
/// listeners of the parents hear it too and the release goes where JUCE sends it. The target must be on the desktop.
void clickThroughPeer(juce::Component&, juce::Point<int> at);

/// Clicks whatever lies on top of the control's centre, which is not the control if something covers it.
/// The outermost component must be visible.
void clickOnScreen(juce::Component&, int modifiers = 0);

/// Offers the key to the component and then to its ancestors. True when one of them used it.
bool pressKey(juce::Component&, int keyCode, int modifiers = 0);

/// Replaces the field's text (UTF-8) and presses Return.
void typeInto(juce::TextEditor&, const std::string& text);

/// The field that a slider has opened for a typed value, or null.
juce::TextEditor* findValueField(juce::Component& root);

/// Types into that field.
void typeValue(juce::Component& root, const std::string& text);

/// Picks the item with that text (UTF-8).
void choose(juce::ComboBox&, const std::string& itemText);

/// Picks an item of the menu that is open inside `root`.
void chooseMenuItem(juce::Component& root, const std::string& itemText);

/// The message box that is open, or null.
juce::AlertWindow* openMessageBox();

/// Presses the button with that text (UTF-8) of the open message box.
void answerMessageBox(const std::string& buttonText);

/// Closes every open message box unanswered, as a fixture does when it ends.
void closeMessageBoxes();

} // namespace bt6::test
