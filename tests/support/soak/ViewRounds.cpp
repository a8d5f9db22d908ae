/*
 * Plays the user's part in an open editor, one round of changes at a time, and first sets up the
 * loopback service that the share round talks to. A round moves to its page through `show`, finds
 * controls by name, and pumps the message loop until a condition holds or the patience runs out.
 * Its body runs inside `guarded`, so a failed check and a thrown exception both come back as text,
 * and an empty text means success. A successful round leaves the editor on the edit page, where
 * the next one can start.
 */
#include "support/soak/ViewRounds.h"

#include "drums/Sets.h"
#include "library/settings/UiSettings.h"
#include "processor/Loadout.h"
#include "store/community/HttpCommunityBackend.h"
#include "store/host/StoreHost.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/Controls.h"
#include "ui/community/ShareLayer.h"
#include "ui/community/share/ShareSheet.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/library/LibraryView.h"
#include "ui/midiview/MidiView.h"
#include "ui/mix/MixView.h"
#include "ui/qubedit/QubEditOverlay.h"
#include "ui/shell/pages/LibraryPage.h"
#include "ui/synthed/SynthEditOverlay.h"

namespace bt6::test {
namespace {

using ui::shell::ViewId;

/// Longer than any step of a round takes on a loaded machine; only a stuck round waits it out.
constexpr int roundPatienceMs = 60'000;
constexpr const char* handle = "Drummer";

ui::shell::ShellEditor& shellOf(Brontal6AudioProcessorEditor& editor)
{
    return editor.context().shell;
}

// Calls the timer callback by hand instead of waiting for the next tick, then handles what is
// pending, so that a round can look for the page's controls as soon as this returns.
void show(Brontal6AudioProcessorEditor& editor, ViewId view)
{
    shellOf(editor).selectView(view);
    editor.timerCallback();
    pumpPending();
}

/// Runs a round, turning a missing control into what went wrong.
template <typename Round>
std::string guarded(Round round)
{
    try {
        return round();
    } catch (const std::exception& missing) {
        // The return type is a string of its own, so the text is copied out before the exception
        // is destroyed.
        return missing.what();
    }
}

} // namespace

// `service` is a member and is built before this body runs, so its addresses can be read here.
ShareService::ShareService()
{
    ui::UiSettings settings;
    settings.setString("ui.store.address", service.api());
    settings.setString("ui.community.objectAddress", service.objects());
    settings.setString("ui.community.deliveryAddress", service.delivery());
    settings.setString("ui.network.trustFile", service.trustFile());
    // Has to come before the store host below, whose setup is read from the user's settings.
    settings.saveNow();

    core::store::StoreHost store(core::store::StoreSetup::fromUserSettings());
    store.storeAccount().signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr);
    core::store::community::HttpCommunityBackend backend(store.transport(), store.storeBackend(),
                                                         store.setup().objects);
    std::string stored;
    // Comes after the sign-in, since the handle is taken over the same transport for the account
    // just signed in.
    backend.setHandle(handle, stored, nullptr);
    store.shutdown();
}

std::string ViewRounds::editSet(Brontal6AudioProcessorEditor& editor, int round)
{
    // A round that went wrong leaves no editor over the views of the next.
    const auto closeAfter = juce::ScopeGuard{[&] { shellOf(editor).overlayHost.closeOverlay(); }};
    // The guard above stands outside this call, so it runs on success, on an early return and
    // after a caught exception alike.
    return guarded([&]() -> std::string {
        auto& shell = shellOf(editor);
        show(editor, ViewId::Edit);
        // The user drops the set on the lane first: a lane's set can change under the editor between rounds.
        shell.laneSelection.select(lane);
        // Lets the editor take up the selection before the drop, which passes a path and a
        // position but no lane.
        editor.timerCallback();
        auto& sets = editor.context().processor.loadout().sets;
        editor.filesDropped({juce::String(path)}, 0, 0);
        // The path is the same in each round, so from the second round on it may match before this
        // drop has loaded; the check for requests in flight covers that case.
        if (!pumpUntil([&] { return sets.path(lane) == path && !sets.requests.isAnyInFlight(); }, roundPatienceMs))
            return "the dropped set did not come to play";
        editor.timerCallback();
        click(control<juce::Button>(editor, "EDIT QUB"));
        pumpPending();
        auto* overlay = shell.currentQubEditor();
        if (overlay == nullptr)
            return "the set editor did not open";
        if (overlay->viewModel().currentPath() != path)
            return "the set editor opened \"" + overlay->viewModel().currentPath() + "\", not " + path +
                   "; the lane plays \"" + editor.context().processor.loadout().sets.path(lane) + "\"";

        // The round number makes the name differ from the one saved last time: round 7 writes
        // "Round 7" over "Round 6", so there is a real change to save.
        if (!overlay->model().renameBand(0, "Round " + std::to_string(round)))
            return "the band kept its name";
        // The band was renamed in the model directly, not through a control of the overlay, so the
        // overlay has to be told.
        overlay->postEditRefresh();

        bool saved = false;
        // The save asks in a message box first, so it can't finish here; the callback sets the
        // flag while the loop below is pumped, after the box has been answered.
        overlay->doSave([&saved] { saved = true; });
        if (!pumpUntil([] { return openMessageBox() != nullptr; }, roundPatienceMs))
            return "no save dialog";
        answerMessageBox("Save");
        if (!pumpUntil([&] { return saved; }, roundPatienceMs))
            return "the set was not saved";

        overlay->doClose();
        // Asks the shell rather than `overlay`, which may be gone once the close has gone through.
        if (!pumpUntil([&] { return shell.currentQubEditor() == nullptr; }, roundPatienceMs))
            return "the set editor stayed open";
        return {};
    });
}

// Works on the snare whatever `lane` is, because the glyph it clicks is looked up by the snare's
// name.
std::string ViewRounds::editSynth(Brontal6AudioProcessorEditor& editor, int round)
{
    return guarded([&]() -> std::string {
        shellOf(editor).laneSelection.select(core::Lane::Snare);
        show(editor, ViewId::Mix);
        // The strips show the synth's glyph among their stages after the trigger.
        control<ui::mix::MixView>(editor, "MIX view").model.setPreStage(false);
        pumpPending();
        click(control(editor, "Snare wave glyph"));
        pumpPending();
        auto& overlay = control<ui::synthed::SynthEditOverlay>(editor, "Synth editor");
        // Matches the type as well as the title, so that another component titled DECAY isn't
        // taken for the knob.
        auto* decay = dynamic_cast<juce::Slider*>(findVisible(overlay, [](juce::Component& c) {
            return c.getTitle() == "DECAY" && dynamic_cast<juce::Slider*>(&c) != nullptr;
        }));
        if (decay == nullptr)
            return "the synth editor shows no decay";
        // Runs from 150 in round 0 to 240 in round 9 and starts again at 150 in round 10.
        // Neighbouring rounds differ, which matters because a JUCE slider sends no change for a
        // value it already has. The synchronous notification reaches the listeners before the
        // editor is closed.
        decay->setValue(150.0 + 10.0 * (round % 10), juce::sendNotificationSync);
        click(control(editor, "Close synth editor"));
        pumpPending();
        if (findControl(editor, "Synth editor") != nullptr)
            return "the synth editor stayed open";
        show(editor, ViewId::Edit);
        return {};
    });
}

std::string ViewRounds::editMidi(Brontal6AudioProcessorEditor& editor)
{
    return guarded([&]() -> std::string {
        show(editor, ViewId::Midi);
        auto& view = control<ui::midiview::MidiView>(editor, "MIDI view");
        // Brings the roll up to date before its notes are read; with none shown, the round changes
        // nothing and still succeeds.
        view.refreshFromModel();
        auto& roll = view.pianoRoll();
        if (!roll.shownNotes().empty()) {
            // The click on the note's centre comes first so that the key press has a note to act
            // on.
            click(roll, roll.geometry().noteRect(roll.shownNotes().front()).getCentre().toInt());
            pressKey(roll, 'M');
        }
        show(editor, ViewId::Edit);
        return {};
    });
}

std::string ViewRounds::share(Brontal6AudioProcessorEditor& editor, int round)
{
    return guarded([&]() -> std::string {
        auto& shell = shellOf(editor);
        // Agreed beforehand, because the round expects the share sheet itself to be the card that
        // comes up.
        shell.viewState.setCommunityTermsAgreed(1);
        show(editor, ViewId::Library);
        auto& library = shell.workspace.page<ui::shell::LibraryPage>(ViewId::Library)->libraryView;
        // Calling an empty callback would throw, and `guarded` would report only the library's
        // general text for that.
        if (!library.rankedList.onShareQub)
            return "the library page offers no share";
        // A set of its own each time, which the service cannot take for one that it already has.
        const auto set = drums::writeSet(scratchPath("Shared " + std::to_string(round) + ".qub"),
                                         drums::makeSetOf({noise(3000, static_cast<std::uint32_t>(round + 1))}));
        library.rankedList.onShareQub(juce::File(set));

        // Gives null both when no card is up and when the card is of another kind.
        auto* sheet = dynamic_cast<ui::community::ShareSheet*>(shell.shareLayer.currentCard());
        if (sheet == nullptr)
            return "no share sheet";
        if (!pumpUntil([&] { return sheet->nameEditor().isVisible(); }, roundPatienceMs))
            return "the share sheet never showed its form";
        // The rights have to be ticked before the share button can be expected to turn on.
        click(*sheet, sheet->rightsRow().getCentre());
        if (!pumpUntil([&] { return sheet->shareButton().isEnabled(); }, roundPatienceMs))
            return "the share button stayed off";
        // JUCE posts this click as a message, so nothing has started until the loop below is
        // pumped.
        sheet->shareButton().triggerClick();
        auto& action = sheet->progressCard().action();
        if (!pumpUntil([&] { return action.isVisible(); }, roundPatienceMs))
            return "the share never ended";
        // Read before the layer closes, as the button belongs to the sheet. The action appears
        // however the share ends, and only its text tells success from failure.
        const auto ended = action.getButtonText().toStdString();
        shell.shareLayer.close();
        pumpPending();
        show(editor, ViewId::Edit);
        return ended == "VIEW IT" ? std::string() : "the share ended with " + ended;
    });
}

} // namespace bt6::test
