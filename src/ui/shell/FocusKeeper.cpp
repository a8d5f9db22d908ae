/*
 * Polls with a timer until the shell holds the keyboard, and moves focus off a button once it is
 * released. Visibility and hierarchy changes start the timer only when focus is missing, while
 * reclaim() starts it regardless and may take focus from a text field.
 */
#include "ui/shell/FocusKeeper.h"

namespace bt6::ui::shell {
namespace {

constexpr int retryIntervalMs = 50;

template <typename Wanted>
Wanted* nearestAtOrAbove(juce::Component* component)
{
    if (auto* itself = dynamic_cast<Wanted*>(component))
        return itself;
    return component == nullptr ? nullptr : component->findParentComponentOfClass<Wanted>();
}

bool keepsFocusWell(juce::Component* component)
{
    return component->getWantsKeyboardFocus() && component->isEnabled() && dynamic_cast<juce::Button*>(component) == nullptr;
}

} // namespace

bool textEditorHasFocus()
{
    const auto* field = nearestAtOrAbove<juce::TextEditor>(juce::Component::getCurrentlyFocusedComponent());
    return field != nullptr && !field->isReadOnly();
}

FocusKeeper::FocusKeeper(juce::Component& owner) : shell(owner)
{
    shell.addComponentListener(this);
    shell.addMouseListener(this, true);
}

FocusKeeper::~FocusKeeper()
{
    shell.removeMouseListener(this);
    shell.removeComponentListener(this);
}

void FocusKeeper::reclaim()
{
    reclaiming = true;
    startTimer(retryIntervalMs);
}

void FocusKeeper::startIfUnfocused()
{
    if (!shell.hasKeyboardFocus(true))
        startTimer(retryIntervalMs);
}

void FocusKeeper::timerCallback()
{
    // The timer runs on while hidden. A showing component has a peer, so getPeer() below is not
    // null.
    if (!shell.isShowing())
        return;
    if (!reclaiming && shell.hasKeyboardFocus(true))
        return stopTimer();

    // The keyboard is never taken from another window of the host.
    const bool mayTake = shell.getPeer()->isFocused() && juce::Component::getCurrentlyModalComponent() == nullptr &&
                         (reclaiming || !textEditorHasFocus());
    if (!mayTake)
        return;

    shell.grabKeyboardFocus();
    // A grab can fail; the timer and `reclaiming` then stay as they are for the next tick.
    if (shell.hasKeyboardFocus(true)) {
        reclaiming = false;
        stopTimer();
    }
}

void FocusKeeper::mouseUp(const juce::MouseEvent& event)
{
    auto* button = nearestAtOrAbove<juce::Button>(event.eventComponent);
    if (button == nullptr || !button->hasKeyboardFocus(false) || !shell.isParentOf(button))
        return;

    // The walk ends at the shell at the latest, since the shell was just found to be an ancestor
    // of the button.
    auto* heir = button->getParentComponent();
    while (heir != &shell && !keepsFocusWell(heir))
        heir = heir->getParentComponent();
    heir->grabKeyboardFocus();
}

} // namespace bt6::ui::shell
