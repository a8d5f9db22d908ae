/*
 * Works JUCE components by calling their mouse and key handlers directly with made-up events,
 * except for the click that goes through the window's peer. Press is the core of the pointer
 * gestures: it sends the button down when built, then drags, then the release, and click,
 * doubleClick and drag are built on it. It holds its target by a SafePointer, because a handler
 * may delete the component midway. Lookups rest on findVisible, and require turns a failed
 * precondition into a std::runtime_error. Menus and message boxes are reached as the currently
 * modal component, so they must be open before an item or button is picked.
 */
#include "support/gui/Controls.h"

#include "core/Utf8.h"
#include "support/MessageLoop.h"
#include "support/gui/BareDisplay.h"

namespace bt6::test {
namespace {

void require(bool condition, const juce::String& problem)
{
    if (!condition)
        throw std::runtime_error(problem.toStdString());
}

juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<int> at, int modifiers, juce::Point<int> pressedAt,
                            int clickCount)
{
    // Sliders drop a wheel event that has the time of the one before.
    static auto clock = juce::Time::getCurrentTime();
    // The clock is shared by the events built here and moves on 1 ms for each, so two of them
    // never carry the same time, however fast the test runs.
    clock += juce::RelativeTime::milliseconds(1);
    // The last argument tells JUCE whether the pointer has moved since the press. It compares
    // positions, so a drag that returns to its starting point counts as not moved.
    return {juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
            &target, &target, clock, pressedAt.toFloat(), clock, clickCount, at != pressedAt};
}

int withButton(int modifiers)
{
    // With shiftKey alone the result is shift plus the left button; with rightButton | shiftKey it
    // stays as it is, so the two buttons are not held together by default.
    return (modifiers & rightButton) != 0 ? modifiers : modifiers | juce::ModifierKeys::leftButtonModifier;
}

/// Delivers the queued messages, after keeping open a menu that the action opened.
void settle()
{
    // Any modal component counts here, a message box as well as a menu. It must come before the
    // pump, which could otherwise let the menu close. Once the process is in front, takeForeground
    // returns at once.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        takeForeground();
    pumpPending();
}

juce::Point<int> centreOf(const juce::Component& component)
{
    return component.getLocalBounds().getCentre();
}

} // namespace

juce::Component* findVisible(juce::Component& root, const ComponentTest& passes)
{
    // The root is tested without asking whether it is visible. Below it, a hidden child cuts off
    // its whole subtree, even where a grandchild has its own visible flag set.
    if (passes(root))
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = child->isVisible() ? findVisible(*child, passes) : nullptr)
            return found;
    return nullptr;
}

std::string visibleTitles(juce::Component& root)
{
    juce::StringArray titles;
    // The test always fails, which makes findVisible walk the whole visible tree instead of
    // stopping at a match. A title that occurs twice is listed once.
    findVisible(root, [&](juce::Component& component) {
        titles.addIfNotAlreadyThere(component.getTitle());
        return false;
    });
    return titles.joinIntoString("\n").toStdString();
}

Press::Press(juce::Component& component, juce::Point<int> at, int modifiers, int clickCount)
    : target(&component), start(at), position(at), keys(modifiers), clicks(clickCount)
{
    // Only the size is checked. A point outside the component is accepted, as a held pointer may
    // also leave it.
    require(!component.getBounds().isEmpty(), component.getTitle().quoted() + " has no area to press");
    component.mouseDown(event());
    settle();
}

// Needs a live target, since it dereferences the pointer. Callers check for null first, apart from
// the constructor, which has just set it.
juce::MouseEvent Press::event() const
{
    return mouseEvent(*target.getComponent(), position, withButton(keys), start, clicks);
}

// Messages that a drag step queues are not delivered here; they wait for release() or another
// pump. The position is kept even if the target has gone.
void Press::moveTo(juce::Point<int> point)
{
    position = point;
    if (target != nullptr)
        target->mouseDrag(event());
}

void Press::setModifiers(int modifiers)
{
    keys = modifiers;
    if (target != nullptr)
        target->modifierKeysChanged(withButton(keys));
}

void Press::release()
{
    // A button asks the real pointer whether it is still over it, so its look is set by hand first.
    if (auto* button = dynamic_cast<juce::Button*>(target.getComponent()); button != nullptr && button->isEnabled())
        button->setState(button->getLocalBounds().contains(position) ? juce::Button::buttonDown : juce::Button::buttonNormal);

    if (target != nullptr)
        target->mouseUp(event());
    // The target is checked again because mouseUp may have deleted it. The double click follows
    // the second release, the order in which JUCE itself reports it.
    if (target != nullptr && clicks > 1)
        target->mouseDoubleClick(event());
    settle();
}

void hover(juce::Component& target, juce::Point<int> at, int modifiers)
{
    // No button is added to the modifiers and the click count is 0, so the target sees a plain
    // pointer move.
    target.mouseMove(mouseEvent(target, at, modifiers, at, 0));
    pumpPending();
}

void click(juce::Component& target, juce::Point<int> at, int modifiers)
{
    Press(target, at, modifiers).release();
}

void click(juce::Component& target, int modifiers)
{
    click(target, centreOf(target), modifiers);
}

// Press cannot be used here, as it delivers the queued messages right after the button goes down.
void clickAtOnce(juce::Button& button)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event(mouse, centre, juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, &button, &button,
                                 now, centre, now, 1, false);
    // Button makes its mouse handlers protected, while Component has them public, so they are
    // called through the base class.
    juce::Component& pressed = button;
    pressed.mouseDown(event);
    // A release counts as a click only if the button was down and under the pointer. The real
    // pointer may be elsewhere, so the state is set by hand between the two calls.
    button.setState(juce::Button::buttonDown);
    pressed.mouseUp(event);
}

void doubleClick(juce::Component& target, juce::Point<int> at, int modifiers)
{
    // The first click may delete the target, for instance by closing its panel, and the reference
    // would then dangle. In that case the second press is left out.
    const juce::Component::SafePointer<juce::Component> survivor(&target);
    click(target, at, modifiers);
    if (survivor != nullptr)
        Press(target, at, modifiers, 2).release();
}

void doubleClick(juce::Component& target, int modifiers)
{
    doubleClick(target, centreOf(target), modifiers);
}

void drag(juce::Component& target, juce::Point<int> from, juce::Point<int> to, int modifiers)
{
    constexpr int stepCount = 4;
    Press press(target, from, modifiers);
    // Multiplying before dividing matters with whole pixels: an offset of 3 gives 0, 1, 2 and 3,
    // where dividing first would give 0 each time. The last step lands exactly on `to`.
    for (int step = 1; step <= stepCount; ++step)
        press.moveTo(from + (to - from) * step / stepCount);
    press.release();
}

void dragBy(juce::Component& target, juce::Point<int> offset, int modifiers)
{
    drag(target, centreOf(target), centreOf(target) + offset, modifiers);
}

void turnWheel(juce::Component& target, juce::Point<int> at, float amount, int modifiers)
{
    target.mouseWheelMove(mouseEvent(target, at, modifiers, at, 0), {0.0f, amount, false, false, false});
    pumpPending();
}

void clickThroughPeer(juce::Component& target, juce::Point<int> at)
{
    auto* peer = target.getPeer();
    require(peer != nullptr, target.getTitle().quoted() + " is not on the desktop");
    const auto inPeer = peer->getComponent().getLocalPoint(&target, at).toFloat();
    // The peer is told which buttons are held, not what changed. No button, left button, no button
    // therefore reads as a move, a press and a release.
    const auto send = [&](juce::ModifierKeys buttons) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
        settle();
    };
    send({});
    send(juce::ModifierKeys::leftButtonModifier);
    send({});
}

void clickOnScreen(juce::Component& target, int modifiers)
{
    auto& root = *target.getTopLevelComponent();
    // The lookup works in the root's coordinates, and the click in those of the component it
    // finds, so the centre is converted twice.
    auto* topmost = root.getComponentAt(root.getLocalPoint(&target, centreOf(target)));
    require(topmost != nullptr, target.getTitle().quoted() + " is not on the screen");
    click(*topmost, topmost->getLocalPoint(&target, centreOf(target)), modifiers);
}

bool pressKey(juce::Component& focused, int keyCode, int modifiers)
{
    const juce::KeyPress key(keyCode, modifiers, 0);
    auto* offered = &focused;
    // Ends at the first component that uses the key, or at null above the outermost one. After
    // settle() the pointer is only compared with null, since the component may be gone by then.
    while (offered != nullptr && !offered->keyPressed(key))
        offered = offered->getParentComponent();
    settle();
    return offered != nullptr;
}

void typeInto(juce::TextEditor& field, const std::string& text)
{
    field.selectAll();
    field.insertTextAtCaret(core::utf8(text));
    pressKey(field, juce::KeyPress::returnKey);
}

juce::TextEditor* findValueField(juce::Component& root)
{
    // The search starts at the outermost component, so the field is found even when it is not a
    // child of `root`.
    return dynamic_cast<juce::TextEditor*>(findVisible(
        *root.getTopLevelComponent(), [](juce::Component& c) { return c.getTitle().endsWith(": type a value"); }));
}

void typeValue(juce::Component& root, const std::string& text)
{
    auto* field = findValueField(root);
    require(field != nullptr, "No field is open for a typed value");
    typeInto(*field, text);
}

void choose(juce::ComboBox& box, const std::string& itemText)
{
    require(box.isEnabled(), box.getTitle().quoted() + " is disabled");
    // If two items share the text, the first one is chosen. If none has it, index ends at
    // getNumItems() and the next check throws.
    int index = 0;
    while (index < box.getNumItems() && box.getItemText(index) != core::utf8(itemText))
        ++index;
    require(index < box.getNumItems(), box.getTitle().quoted() + " does not offer " + core::utf8(itemText));
    box.setSelectedItemIndex(index, juce::sendNotificationSync);
    pumpPending();
}

void chooseMenuItem(juce::Component& root, const std::string& itemText)
{
    // Only their accessibility handlers know what the items say and do.
    auto* menu = juce::Component::getCurrentlyModalComponent();
    require(menu != nullptr && root.getTopLevelComponent()->isParentOf(menu), "No menu is open");
    auto* item = findVisible(*menu, [&](juce::Component& c) {
        const auto handler = c.createAccessibilityHandler();
        return handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem &&
               handler->getTitle() == core::utf8(itemText);
    });
    require(item != nullptr, "The menu does not offer " + core::utf8(itemText));

    // The handler is a temporary that dies at the end of this statement, so the actions are copied
    // out of it.
    const auto actions = item->createAccessibilityHandler()->getActions();
    require(actions.invoke(juce::AccessibilityActionType::press), core::utf8(itemText) + " is disabled");
    pumpPending();
    pumpPending();
}

juce::AlertWindow* openMessageBox()
{
    // Null also when something else is modal, such as a menu.
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

void answerMessageBox(const std::string& buttonText)
{
    auto* box = openMessageBox();
    require(box != nullptr, "No message box is open");
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child);
            button && button->getButtonText() == core::utf8(buttonText)) {
            // triggerClick only posts the click, so the button acts during the pumping that
            // follows.
            button->triggerClick();
            pumpPending();
            pumpPending();
            // The click may have deleted the box, so the loop must not go on through its children.
            return;
        }
    throw std::runtime_error("The message box has no button " + buttonText);
}

void closeMessageBoxes()
{
    // Leaving the modal state uncovers the next modal component, which the loop then looks at. The
    // pump afterwards lets the boxes' callbacks run.
    while (auto* box = openMessageBox())
        box->exitModalState(0);
    pumpPending();
}

} // namespace bt6::test
