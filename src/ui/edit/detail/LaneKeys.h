#pragma once

#include "ui/edit/detail/LaneIntent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::edit {

/// The keyboard of a lane. A held nudge key repeats at the lane's own pace, not the system's, and a held "A" adds one
/// hit.
class LaneKeys {
public:
    struct Hooks {
        /// Answers what the key came to.
        std::function<logic::LaneIntent::Kind(logic::KeyAction)> act;
        std::function<bool()> canAdd;
        std::function<void()> addAtPlayhead;
    };

    LaneKeys(juce::Component& lane, Hooks);

    /// The keys that a lane takes even while it does not have the focus.
    static bool wantsKey(const juce::KeyPress&);

    /// True when the key was used.
    bool keyPressed(const juce::KeyPress&);
    void keyReleased();

    void stopRepeat();
    void stopAll();

private:
    void repeat();
    bool addKeyPressed(int keyCode);
    void forgetReleasedAddKey();

    juce::Component& lane;
    const Hooks hooks;
    std::optional<int> repeatingKeyCode, heldAddKeyCode;
    logic::KeyAction repeatingAction;
    juce::TimedCallback keyRepeat{[this] { repeat(); }};
    juce::TimedCallback addKeyWatch{[this] { forgetReleasedAddKey(); }};
};

} // namespace bt6::ui::edit
