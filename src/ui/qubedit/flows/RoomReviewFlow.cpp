#include "ui/qubedit/flows/RoomReviewFlow.h"

#include "ui/qubedit/logic/RoomReviewing.h"

#include <algorithm>

namespace bt6::ui::qubedit {

namespace {

constexpr const char* pairStepName = "Pair room samples";

bool hasUndecidedRoom(const rooms::Review& review)
{
    return std::ranges::any_of(review.rows,
                               [](const rooms::Review::Row& row) { return row.choice == 0 && !row.noPartner; });
}

} // namespace

RoomReviewFlow::RoomReviewFlow(logic::QubEditViewModel& view, JuceQubHistorySink& history, juce::Component& editor,
                               Hooks hooks)
    : view(view), history(history), editor(editor), hooks(std::move(hooks))
{}

RoomReviewFlow::~RoomReviewFlow()
{
    if (shown != nullptr)
        editor.removeChildComponent(shown.get());
}

void RoomReviewFlow::reviewBeforeSave(std::function<void()> save)
{
    auto review = logic::buildReview(view, rooms::pairAndSaveLabel);
    if (!hasUndecidedRoom(review)) {
        if (save)
            save();
        return;
    }
    completion = std::move(save);
    open(std::move(review));
}

void RoomReviewFlow::showRoomReview(std::function<void()> then, const std::string& actionLabel)
{
    completion = std::move(then);
    open(logic::buildReview(view, actionLabel));
}

void RoomReviewFlow::open(rooms::Review review)
{
    if (shown != nullptr) {
        review.keepChoices(shown->review());
        editor.removeChildComponent(shown.get());
        // A button of the old panel may still be on the stack that got here.
        juce::MessageManager::callAsync([gone = std::shared_ptr<RoomReviewPanel>(std::move(shown))] {});
    }
    shown = std::make_unique<RoomReviewPanel>(std::move(review),
                                              [this](rooms::Uid uid) { return logic::sampleText(view.model, uid); });
    shown->pair = [this] { pairFromReview(); };
    shown->later = [this] { closeReview(); };
    shown->acceptPattern = [this](std::size_t pattern) { acceptRuleFromReview(pattern); };
    editor.addAndMakeVisible(*shown);
    place();
    shown->toFront(false);
}

void RoomReviewFlow::pairFromReview()
{
    if (shown == nullptr)
        return;
    const auto review = shown->review();
    auto then = std::exchange(completion, {});
    history.beginGroup(pairStepName);
    logic::applyReview(view.model, review);
    history.endGroup();
    closeReview();
    if (hooks.afterEdit)
        hooks.afterEdit();
    if (then)
        then();
}

void RoomReviewFlow::acceptRuleFromReview(std::size_t pattern)
{
    if (shown == nullptr || pattern >= shown->review().patterns.size())
        return;
    const auto pairs = shown->review().patterns[pattern].pairs;
    history.beginGroup(pairStepName);
    for (const auto& [room, direct] : pairs)
        view.model.pairRoomSample(room, direct);
    history.endGroup();
    if (hooks.afterEdit)
        hooks.afterEdit();
    // The rooms that the names paired leave the review; the other rows keep what the user chose.
    open(logic::buildReview(view, shown->review().actionLabel));
}

void RoomReviewFlow::closeReview()
{
    completion = {};
    if (shown == nullptr)
        return;
    editor.removeChildComponent(shown.get());
    juce::MessageManager::callAsync([gone = std::shared_ptr<RoomReviewPanel>(std::move(shown))] {});
}

void RoomReviewFlow::place()
{
    if (shown != nullptr)
        shown->setCentrePosition(editor.getLocalBounds().getCentre());
}

} // namespace bt6::ui::qubedit
