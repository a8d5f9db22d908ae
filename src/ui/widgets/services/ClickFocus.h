#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace bt6::ui {

/// Gives a clicked component the keyboard focus. A click that also activates the window comes before the window's own
/// focus gain, which hands the focus back to whatever held it when the window was last left (after a dialog, a button
/// of the window) without telling the clicked component; the focus is taken again then, so the keys go where the user
/// clicked. Message thread.
class ClickFocus : private juce::FocusChangeListener {
public:
    explicit ClickFocus(juce::Component& owner) : owner(owner) {}
    ~ClickFocus() override { release(); }
    ClickFocus(const ClickFocus&) = delete;
    ClickFocus& operator=(const ClickFocus&) = delete;

    /// From the owner's mouse-down.
    void take()
    {
        if (!owner.isShowing())
            return;
        owner.grabKeyboardFocus();
        if (owner.hasKeyboardFocus(false) && !waiting) {
            waiting = true;
            juce::Desktop::getInstance().addFocusChangeListener(this);
        }
    }

    /// From the owner's focus loss: the user has moved on.
    void release()
    {
        if (std::exchange(waiting, false))
            juce::Desktop::getInstance().removeFocusChangeListener(this);
    }

private:
    /// Every other move of the focus tells the owner first (`release`), so a move heard here is the window's own gain.
    void globalFocusChanged(juce::Component* focused) override
    {
        if (focused == nullptr || focused == &owner)
            return;
        release();
        auto* peer = owner.getPeer();
        if (owner.isShowing() && peer != nullptr && peer->getComponent().isParentOf(focused))
            owner.grabKeyboardFocus();
    }

    juce::Component& owner;
    bool waiting = false;
};

} // namespace bt6::ui
