#pragma once

#include "ui/qubedit/history/JuceQubHistorySink.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/qubedit/panels/RoomReviewPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::qubedit {

/// "Match room samples" over the set editor: the review of the room samples that the matcher could not pair for
/// sure. On the way to a save it opens when a room sample has neither a direct sample nor "None"; PAIR applies the
/// choices as one undo step and matches again, and only when no such room sample is left closes the review and goes
/// on with the save; LATER closes it and saves nothing. Message thread.
class RoomReviewFlow {
public:
    struct Hooks {
        std::function<void()> afterEdit;
    };

    RoomReviewFlow(logic::QubEditViewModel& view, JuceQubHistorySink& history, juce::Component& editor, Hooks hooks);
    ~RoomReviewFlow();

    /// Opens the review; `then` runs once PAIR has left nothing undecided, and `actionLabel` names that button.
    void showRoomReview(std::function<void()> then, const std::string& actionLabel);
    /// Runs `save` at once when every room sample is decided, otherwise after the review's PAIR AND SAVE.
    void reviewBeforeSave(std::function<void()> save);
    void pairFromReview();
    void acceptRuleFromReview(std::size_t pattern);
    void closeReview();
    /// The menu that pairs one room sample: its candidate direct samples (the first twelve, and all of them by name
    /// in a submenu when there are more), "Let the names decide" and "Match room samples...". Each pairing is one
    /// undo step; a menu answered after its set changed does nothing.
    void showPairMenu(std::uint64_t room, juce::Point<int> screen);
    /// What the pair menu's `answer` does: 100 + i pairs the room sample with `candidates[i]`, 3 with the direct
    /// sample that its name gives, 4 opens the review; 0 and anything else do nothing.
    void choosePartner(std::uint64_t room, int answer, const std::vector<std::uint64_t>& candidates);

    RoomReviewPanel* panel() const { return shown.get(); }
    void place();

private:
    void open(rooms::Review review);

    logic::QubEditViewModel& view;
    JuceQubHistorySink& history;
    juce::Component& editor;
    Hooks hooks;
    std::unique_ptr<RoomReviewPanel> shown;
    std::function<void()> completion;
    std::shared_ptr<RoomReviewFlow*> self = std::make_shared<RoomReviewFlow*>(this);
};

} // namespace bt6::ui::qubedit
