/*
 * Checks the share sheet and its cards on their own, with a model filled by hand and hooks that
 * count, so no service or store takes part. The usual round is to change the model, call refresh()
 * and read what the controls show, or to press a control and read the counters. Triggered clicks
 * and text changes arrive through the message loop and need pumpPending() before the check, while
 * direct calls such as pressAction() or onReturnKey() take effect at once.
 */
#include "ui/community/share/ShareSheet.h"

#include "support/MessageLoop.h"
#include "support/gui/Controls.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using logic::SheetStage;
using Code = cs::CommunityStatus::Code;

logic::ShareSheetModel preparedModel()
{
    logic::ShareSheetModel model;
    model.reset("/sets/Kicks/Kit.qub", "Kicks");
    cs::SharePreparation prepared;
    prepared.name = "Kit";
    prepared.drum = "snare";
    // Articulation 3 has no name, so its chip has to fall back on the number and read ART 3; the
    // named one reads RIM.
    prepared.articulations = {{3, ""}, {4, "Rim"}};
    prepared.stats.playableSamples = 8;
    prepared.size = 3000000;
    model.load(prepared);
    return model;
}

struct Calls {
    int sends = 0, dismisses = 0, signIns = 0, tries = 0, withouts = 0, loads = 0;
    std::vector<std::string> savedHandles, viewed;
    std::vector<unsigned> previews;
};

// The hooks hold references to calls, so it must outlive the sheet or card that gets them.
ShareSheetHooks hooksCounting(Calls& calls)
{
    ShareSheetHooks hooks;
    hooks.send = [&] { ++calls.sends; };
    hooks.dismiss = [&] { ++calls.dismisses; };
    hooks.saveHandle = [&](const std::string& handle) { calls.savedHandles.push_back(handle); };
    hooks.previewArticulation = [&](unsigned art) { calls.previews.push_back(art); };
    hooks.tryAgain = [&] { ++calls.tries; };
    hooks.signIn = [&] { ++calls.signIns; };
    hooks.viewQub = [&](const std::string& id) { calls.viewed.push_back(id); };
    hooks.shareWithoutStoreSamples = [&] { ++calls.withouts; };
    // Present but not counted. viewMyShares is left out altogether, and the progress card's test
    // relies on that to see its button hidden.
    hooks.openInEditor = [] {};
    hooks.loadAndEdit = [&] { ++calls.loads; };
    return hooks;
}

// Hands the press straight to the component, in its own coordinates, with no window or hit test.
// It suits areas the sheet handles itself, such as the rights row; buttons are clicked through
// their own methods.
void clickAt(juce::Component& component, juce::Point<int> at)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event(mouse, at.toFloat(), {}, 0, 0, 0, 0, 0, &component, &component, juce::Time(),
                                 at.toFloat(), juce::Time(), 1, false);
    component.mouseDown(event);
}

/// The field tells of a change on a later message.
void typeInto(juce::TextEditor& field, const juce::String& text)
{
    field.setText(text, juce::sendNotification);
    test::pumpPending();
}

void paintOnce(juce::Component& component)
{
    // At least 1 by 1, as an image needs a real size even when the component has none.
    juce::Image image(juce::Image::ARGB, std::max(component.getWidth(), 1), std::max(component.getHeight(), 1), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
}

TEST(ShareSheet, SharePassesOnlyOnceNameHandleAndRightsDo)
{
    auto model = preparedModel();
    // The account is known to have no handle yet, as opposed to one still being looked up, so the
    // sheet offers the field to choose one.
    model.handle.setKnown("");
    Calls calls;
    ShareSheet sheet(model, hooksCounting(calls));
    sheet.setBounds(0, 0, 1280, 860);
    sheet.refresh();
    EXPECT_EQ(sheet.nameEditor().getText(), "Kit");
    EXPECT_TRUE(sheet.handleEditor().isVisible());
    EXPECT_FALSE(sheet.shareButton().isEnabled());
    EXPECT_FALSE(sheet.saveButton().isEnabled());

    typeInto(sheet.handleEditor(), "  Drumme");
    EXPECT_TRUE(sheet.saveButton().isEnabled());
    // The field tells of a key on a later message: SAVE clicked before that still saves every letter typed.
    sheet.handleEditor().insertTextAtCaret("r ");
    test::clickAtOnce(sheet.saveButton());
    test::pumpPending();
    EXPECT_EQ(calls.savedHandles, (std::vector<std::string>{"Drummer"}));
    EXPECT_TRUE(model.handle.saving);
    // Plays the part of the service answering the save. Name and handle are now there, so only the
    // rights tick still holds SHARE back.
    model.handle.applySaveAnswer(cs::CommunityStatus::make(Code::Ok, 200), "Drummer");
    sheet.refresh();
    EXPECT_FALSE(sheet.handleEditor().isVisible());
    EXPECT_FALSE(sheet.shareButton().isEnabled());

    clickAt(sheet, sheet.rightsRow().getCentre());
    EXPECT_TRUE(model.rightsConfirmed);
    EXPECT_TRUE(sheet.shareButton().isEnabled());
    // A name of nothing but spaces counts as no name.
    typeInto(sheet.nameEditor(), "  ");
    EXPECT_FALSE(sheet.shareButton().isEnabled());
    typeInto(sheet.nameEditor(), "Kit Two");
    sheet.shareButton().triggerClick();
    test::pumpPending();
    EXPECT_EQ(calls.sends, 1);
    EXPECT_EQ(model.name, "Kit Two");
}

TEST(ShareSheet, TagsAreTakenAtACommaOrReturn)
{
    auto model = preparedModel();
    Calls calls;
    ShareSheet sheet(model, hooksCounting(calls));
    sheet.setBounds(0, 0, 1280, 860);
    auto& field = sheet.tagEditor();
    typeInto(field, "drum,");
    EXPECT_EQ(model.tags, (std::vector<std::string>{"drum"}));
    EXPECT_TRUE(field.isEmpty());
    // Kept as "room": the space in front is cut and the capital lowered.
    typeInto(field, " Room");
    field.onReturnKey();
    EXPECT_EQ(model.tags, (std::vector<std::string>{"drum", "room"}));

    // One letter over the limit of 24. Ended by a comma, such a tag is dropped without a word and
    // the field is emptied; ended by Return, it brings the error and the text stays for the user
    // to shorten.
    const std::string tooLong(25, 'a');
    typeInto(field, juce::String(tooLong) + ",");
    EXPECT_EQ(model.tagError, "");
    EXPECT_TRUE(field.isEmpty());
    typeInto(field, juce::String(tooLong));
    field.onReturnKey();
    EXPECT_EQ(model.tagError, "A tag is up to 24 letters, digits, spaces or hyphens.");
    EXPECT_EQ(field.getText(), juce::String(tooLong));
    // Lowered to "drum", which is already in the list, so the field is emptied but the count stays
    // at 2.
    typeInto(field, "DRUM");
    field.onReturnKey();
    EXPECT_EQ(model.tags.size(), 2u);
    EXPECT_TRUE(field.isEmpty());
}

TEST(ShareSheet, ArticulationChipsAuditionAndEscapeClearsTheNoticeFirst)
{
    auto model = preparedModel();
    Calls calls;
    ShareSheet sheet(model, hooksCounting(calls));
    sheet.setBounds(0, 0, 1280, 860);
    ASSERT_EQ(sheet.articulationChips().size(), 2u);
    EXPECT_EQ(sheet.articulationChips()[0]->getButtonText(), "ART 3");
    EXPECT_EQ(sheet.articulationChips()[1]->getButtonText(), "RIM");
    sheet.articulationChips()[1]->triggerClick();
    test::pumpPending();
    EXPECT_EQ(model.previewArt, 4);
    // The play area auditions the chip chosen last, so articulation 4 is heard a second time.
    clickAt(sheet, sheet.playButton().getCentre());
    EXPECT_EQ(calls.previews, (std::vector<unsigned>{4, 4}));

    // With a notice up, Escape only clears the notice; the next Escape dismisses the sheet.
    model.notice = "To edit it, Kit is loaded on the KICK lane.";
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    EXPECT_TRUE(sheet.keyPressed(escape));
    EXPECT_EQ(model.notice, "");
    EXPECT_EQ(calls.dismisses, 0);
    EXPECT_TRUE(sheet.keyPressed(escape));
    EXPECT_EQ(calls.dismisses, 1);
    EXPECT_FALSE(sheet.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
}

TEST(ShareSheet, EveryStageLaysOutAndPaintsAtAnySize)
{
    auto model = preparedModel();
    Calls calls;
    ShareSheet sheet(model, hooksCounting(calls));
    // Seven stages in three sizes make 21 layouts. The smallest, 40 by 30, leaves no room for the
    // content, and laying out and painting must still get through.
    for (const auto stage : {SheetStage::preparing, SheetStage::ready, SheetStage::sending, SheetStage::live,
                             SheetStage::storeSamples, SheetStage::duplicate, SheetStage::refused})
        for (const auto size : {juce::Rectangle<int>(0, 0, 40, 30), juce::Rectangle<int>(0, 0, 500, 400),
                                juce::Rectangle<int>(0, 0, 1400, 900)}) {
            model.stage = stage;
            sheet.setBounds(size);
            sheet.refresh();
            paintOnce(sheet);
            EXPECT_EQ(sheet.progressCard().isVisible(), stage == SheetStage::sending || stage == SheetStage::live ||
                                                            stage == SheetStage::duplicate ||
                                                            stage == SheetStage::refused);
            EXPECT_EQ(sheet.blockedCard().isVisible(), stage == SheetStage::storeSamples);
        }
    // The last size is 1400 wide, yet the panel stops at 1200.
    EXPECT_EQ(sheet.panelBounds().getWidth(), 1200);
}

TEST(SendProgress, TheActionFitsTheOutcome)
{
    auto model = preparedModel();
    Calls calls;
    auto hooks = hooksCounting(calls);
    SendProgress card(model, hooks);
    // Gives the button's text, or an empty string when the button is hidden, so one comparison
    // covers both.
    const auto actionFor = [&](SheetStage stage) {
        model.stage = stage;
        card.refresh();
        return card.action().isVisible() ? card.action().getButtonText() : juce::String();
    };
    model.outcome = cs::ShareOutcome{};
    model.outcome->qubId = "live1";
    EXPECT_EQ(actionFor(SheetStage::live), "VIEW IT");
    card.pressAction();
    EXPECT_EQ(calls.viewed, (std::vector<std::string>{"live1"}));
    EXPECT_EQ(actionFor(SheetStage::duplicate), "");
    model.refuse(0);
    // Set by hand after refuse(), to show that the button follows the model's refusalAction.
    model.refusalAction = logic::RefusalAction::signIn;
    EXPECT_EQ(actionFor(SheetStage::refused), "SIGN IN");
    card.pressAction();
    EXPECT_EQ(calls.signIns, 1);
    model.refuse(12);
    EXPECT_EQ(actionFor(SheetStage::refused), "TRY AGAIN");
    model.refuse(9);
    EXPECT_EQ(actionFor(SheetStage::refused), "");
    EXPECT_EQ(actionFor(SheetStage::sending), "");
    EXPECT_FALSE(card.mySharesAction().isVisible());
    // Added after the card was built, and refresh() still sees it: the card refers to these hooks
    // and keeps no copy, so they must outlive it.
    hooks.viewMyShares = [] {};
    card.refresh();
    EXPECT_TRUE(card.mySharesAction().isVisible());
}

TEST(ShareBlocked, SharingWithoutNeedsSomethingLeftAndTheAskCardFollowsTheNotice)
{
    auto model = preparedModel();
    model.stage = SheetStage::storeSamples;
    Calls calls;
    auto hooks = hooksCounting(calls);
    ShareBlocked card(model, hooks);
    card.setBounds(0, 0, 1280, 860);
    // Centred in 1280 by 860: 40 + 1200 + 40 across and 42 + 776 + 42 down.
    card.panelBounds = {40, 42, 1200, 776};
    card.refresh();
    // Without a match nobody knows which samples to leave out, so the button stays off.
    EXPECT_FALSE(card.shareWithout().isEnabled());
    EXPECT_FALSE(card.contact().isVisible());

    model.storeMatch = cs::StoreSampleMatch{};
    model.storeMatch->mainSamples = 8;
    // All 8 main samples match, so nothing would be left to share. With 2 of 8 matched, 6 remain
    // and the button comes on.
    model.storeMatch->matchedSamples = 8;
    model.storeMatch->sampleUids = {1, 2};
    card.refresh();
    EXPECT_FALSE(card.shareWithout().isEnabled());
    model.storeMatch->matchedSamples = 2;
    card.refresh();
    EXPECT_TRUE(card.shareWithout().isEnabled());
    card.shareWithout().triggerClick();
    test::pumpPending();
    EXPECT_EQ(calls.withouts, 1);
    paintOnce(card);

    model.notice = "To edit it, Kit is loaded on the KICK lane.";
    card.refresh();
    EXPECT_TRUE(card.ask().isVisible());
    EXPECT_EQ(card.ask().bodyText(), "To edit it, Kit is loaded on the KICK lane.");
    // Cancelling must clear the notice and hide the ask card by itself; the test doesn't call
    // refresh() afterwards.
    card.ask().onCancel();
    EXPECT_EQ(model.notice, "");
    EXPECT_FALSE(card.ask().isVisible());
}

TEST(FixAskCard, OnlyPlainEscapeCancels)
{
    FixAskCard card;
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    // With no onCancel set, the card leaves the key unhandled, so it can go on to a parent.
    EXPECT_FALSE(card.keyPressed(escape));
    int cancels = 0;
    card.onCancel = [&] { ++cancels; };
    EXPECT_FALSE(card.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(card.keyPressed(escape));
    EXPECT_EQ(cancels, 1);
    card.setBounds(0, 0, 300, 100);
    // The panel keeps its 460 by 150 and stays centred even when the card is smaller: (300 - 460)
    // / 2 is -80 and (100 - 150) / 2 is -25.
    EXPECT_EQ(card.panelBounds(), juce::Rectangle<int>(-80, -25, 460, 150));
}

} // namespace
} // namespace bt6::ui::community
