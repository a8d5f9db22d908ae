/*
 * Lets the user pair room samples with direct samples, in a review panel or from a context menu.
 * `completion` holds what should run once the review is done, such as a waiting save; reopening
 * the panel through `open` leaves it alone, and `closeReview` clears it. Each change to the pairs
 * is made inside a history group and followed by `hooks.afterEdit`. After an edit made from the
 * panel, the review is rebuilt from the model, so the rows match the new pairs.
 */
#include "ui/qubedit/flows/RoomReviewFlow.h"

#include "core/Utf8.h"
#include "ui/qubedit/logic/RoomReviewing.h"
#include "ui/widgets/services/EditorRoot.h"

#include <algorithm>
#include <numeric>

namespace bt6::ui::qubedit {

namespace {

constexpr const char* pairStepName = "Pair room samples";
constexpr int byNameItem = 3;
constexpr int reviewItem = 4;
constexpr int firstCandidateItem = 100;
constexpr std::size_t candidatesShown = 12;

bool hasUndecidedRoom(const rooms::Review& review)
{
    // Choice 0 alone is not enough: a row with `noPartner` set has been decided as "None" and does
    // not hold up a save.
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
    // With nothing left to decide, the save runs at once and no panel appears.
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
    // Replaces any continuation still waiting, also when `then` is empty.
    completion = std::move(then);
    open(logic::buildReview(view, actionLabel));
}

void RoomReviewFlow::open(rooms::Review review)
{
    if (shown != nullptr) {
        // Choices made in the old panel are carried into the new review before that panel goes, so
        // a rebuild does not lose them.
        review.keepChoices(shown->review());
        editor.removeChildComponent(shown.get());
        // A button of the old panel may still be on the stack that got here.
        juce::MessageManager::callAsync([gone = std::shared_ptr<RoomReviewPanel>(std::move(shown))] {});
    }
    shown = std::make_unique<RoomReviewPanel>(std::move(review),
                                              [this](rooms::Uid uid) { return logic::sampleText(view.model, uid); });
    shown->pair = [this] { pairFromReview(); };
    // Putting the review off goes through `closeReview`, which discards the continuation without
    // running it.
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
    // A copy, because `open` and `closeReview` replace or drop the panel that holds the original.
    const auto review = shown->review();
    history.beginGroup(pairStepName);
    logic::applyReview(view.model, review);
    history.endGroup();
    if (hooks.afterEdit)
        hooks.afterEdit();
    // A choice can take the direct sample of a room sample that was paired before; the review stays, and a waiting
    // save waits, until no room sample is left without a direct sample or "None".
    auto again = logic::buildReview(view, review.actionLabel);
    if (hasUndecidedRoom(again)) {
        open(std::move(again));
        return;
    }
    // Taken out before `closeReview`, which would clear it. It runs last, when the panel is gone
    // and `completion` is empty, so it may itself start another review.
    auto then = std::exchange(completion, {});
    closeReview();
    if (then)
        then();
}

void RoomReviewFlow::acceptRuleFromReview(std::size_t pattern)
{
    // The index comes from the panel's current list of patterns, so it is checked against that
    // list before use.
    if (shown == nullptr || pattern >= shown->review().patterns.size())
        return;
    history.beginGroup(pairStepName);
    const auto accepted = logic::applyPattern(view, shown->review().patterns[pattern].key);
    history.endGroup();
    if (!accepted)
        return;
    if (hooks.afterEdit)
        hooks.afterEdit();
    // The rooms that the names paired leave the review, and so do the choices of other rooms for the direct samples
    // that the names took; the other rows keep what the user chose.
    shown->review().acceptPattern(*accepted);
    open(logic::buildReview(view, shown->review().actionLabel));
}

void RoomReviewFlow::closeReview()
{
    completion = {};
    if (shown == nullptr)
        return;
    editor.removeChildComponent(shown.get());
    // Deletion waits for the message loop because the call may come from one of the panel's own
    // buttons. `shown` is null from here on, so a new review can open straight away.
    juce::MessageManager::callAsync([gone = std::shared_ptr<RoomReviewPanel>(std::move(shown))] {});
}

void RoomReviewFlow::showPairMenu(std::uint64_t room, juce::Point<int> screen)
{
    const logic::PairMenuChoices choices = logic::pairMenuChoices(view, room);
    if (!view.model.isLive(room))
        return;
    const auto labelOf = [this](std::uint64_t uid) { return core::utf8(logic::sampleText(view.model, uid)); };
    const auto addCandidate = [&](juce::PopupMenu& menu, std::size_t index) {
        // The id holds the position in `choices.candidates`, whichever menu shows it. Candidate 2
        // has id 102 in the short list and in the full one, so the answer is decoded the same way
        // for both.
        const auto uid = choices.candidates[index];
        menu.addItem(firstCandidateItem + static_cast<int>(index), labelOf(uid), true, uid == choices.current);
    };
    juce::PopupMenu menu;
    menu.addSectionHeader("Pair with");
    // The first twelve candidates stay in the order given by `pairMenuChoices`; with more than
    // twelve, a submenu lists all of them by name.
    for (std::size_t index = 0; index < std::min(candidatesShown, choices.candidates.size()); ++index)
        addCandidate(menu, index);
    if (choices.candidates.size() > candidatesShown) {
        // Positions are sorted instead of the candidates, so the ids stay valid. Natural
        // comparison puts "Hit 2" before "Hit 10", and the stable sort keeps equal names in their
        // given order.
        std::vector<std::size_t> byName(choices.candidates.size());
        std::iota(byName.begin(), byName.end(), std::size_t{0});
        std::ranges::stable_sort(byName, [&](std::size_t a, std::size_t b) {
            return labelOf(choices.candidates[a]).compareNatural(labelOf(choices.candidates[b])) < 0;
        });
        juce::PopupMenu all;
        for (const std::size_t index : byName)
            addCandidate(all, index);
        menu.addSubMenu("All direct samples (" + juce::String(choices.candidates.size()) + ")", all);
    }
    menu.addSeparator();
    menu.addItem(byNameItem, "Let the names decide");
    menu.addItem(reviewItem, core::utf8("Match room samples\xE2\x80\xA6"));
    auto& root = edit::findEditorRoot(editor);
    // With the editor as its own root the menu gets no parent component and opens as a desktop
    // window; otherwise it opens inside the root.
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetScreenArea({screen.x, screen.y, 1, 1})
                           .withParentComponent(&root == &editor ? nullptr : &root),
                       [alive = std::weak_ptr<RoomReviewFlow*>(self), this, room, candidates = choices.candidates,
                        edits = view.model.editCounter](int answer) {
                           // The answer arrives later. The weak pointer is checked first, so that
                           // nothing is reached through `this` after the flow is gone. A changed
                           // edit counter means that the room or the candidates may be out of
                           // date, and the answer is dropped.
                           if (alive.lock() != nullptr && view.model.editCounter == edits)
                               choosePartner(room, answer, candidates);
                       });
}

void RoomReviewFlow::choosePartner(std::uint64_t room, int answer, const std::vector<std::uint64_t>& candidates)
{
    if (answer == reviewItem) {
        showRoomReview({}, rooms::pairLabel);
        return;
    }
    // A dismissed menu answers 0, which wraps to a huge index here; the test against
    // `firstCandidateItem` keeps it from being used. Answer 102 gives index 2.
    const auto index = static_cast<std::size_t>(answer - firstCandidateItem);
    const std::uint64_t direct = answer == byNameItem ? logic::partnerByName(view, room)
                                 : answer >= firstCandidateItem && index < candidates.size() ? candidates[index]
                                                                                             : 0;
    // Zero stands for no direct sample, be it from a dismissed menu or from names that give no
    // partner. Returning here avoids an empty undo step.
    if (direct == 0)
        return;
    history.beginGroup(pairStepName);
    view.model.pairRoomSample(room, direct);
    history.endGroup();
    if (hooks.afterEdit)
        hooks.afterEdit();
}

void RoomReviewFlow::place()
{
    // Does nothing without an open panel, so it can be called whenever the editor's size changes.
    if (shown != nullptr)
        shown->setCentrePosition(editor.getLocalBounds().getCentre());
}

} // namespace bt6::ui::qubedit
