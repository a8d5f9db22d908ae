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
/// choices as one undo step and goes on with the save, LATER closes it and saves nothing. Message thread.
class RoomReviewFlow {
public:
    struct Hooks {
        std::function<void()> afterEdit;
    };

    RoomReviewFlow(logic::QubEditViewModel& view, JuceQubHistorySink& history, juce::Component& editor, Hooks hooks);
    ~RoomReviewFlow();

    /// Opens the review; `then` runs after PAIR, and `actionLabel` names that button.
    void showRoomReview(std::function<void()> then, const std::string& actionLabel);
    /// Runs `save` at once when every room sample is decided, otherwise after the review's PAIR AND SAVE.
    void reviewBeforeSave(std::function<void()> save);
    void pairFromReview();
    void acceptRuleFromReview(std::size_t pattern);
    void closeReview();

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
};

} // namespace bt6::ui::qubedit
