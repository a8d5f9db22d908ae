/*
 * Tests the note editor's operations against the in-memory backend and history, comparing three
 * things: the notes as shown, the raw list of edits and the names of the undo steps. Detected
 * notes keep their key when moved within their lane and are muted when removed, while added notes
 * are rekeyed or deleted outright. Many checks depend on the steps before them, since a test's
 * operations build on one another.
 */
#include "ui/midiview/notes/NoteRig.h"

namespace bt6::ui::midiview::logic {
namespace {

using Kind = map::HitEditKind;
using Steps = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so a test starts with its own rig.
struct NoteEditorTest : NoteRig {};

TEST_F(NoteEditorTest, EachOperationIsOneStepAndUndoingAllRestoresTheEdits)
{
    // Edits made before, which the steps must leave as they were.
    const auto added = notes.addNote(core::Lane::Snare, 40000, 0.8f, 2000);
    ASSERT_TRUE(added);
    notes.setSelectionVelocity(0.9f);
    const auto before = backend.shown.edits;
    // Forgetting the setup's steps keeps them out of names() and out of reach of undo, so undoing
    // ends at the edits saved in before.
    history.steps.clear();

    notes.setSelection(std::vector{snare(20000)});
    notes.moveSelection(1000, false);
    // The note is still found under its detected position, 20000, although it now sits at 21000.
    EXPECT_EQ(note(snare(20000)).position, 21000);

    notes.moveNotes({.entries = {{snare(30000), core::Lane::Kick}}});
    EXPECT_TRUE(note(snare(30000)).muted) << "a detected note leaves its lane";
    const auto relaned = note(kick(30000));
    EXPECT_TRUE(relaned.added);
    EXPECT_EQ(relaned.articulation, 255);

    // An added note has no detected original to mute: its old key disappears, and the note turns
    // up in the new lane at 40000 + 500 with its length kept.
    notes.moveNotes({.delta = 500, .entries = {{*added, core::Lane::Ride}}});
    EXPECT_FALSE(notes.noteAt(*added));
    EXPECT_EQ(note({core::Lane::Ride, 40500}).length, 2000);

    notes.toggleMute(std::vector{snare(10000)});
    EXPECT_TRUE(note(snare(10000)).muted);
    notes.deleteNotes(std::vector{kick(15000), kick(30000)});
    EXPECT_TRUE(note(kick(15000)).muted) << "deleting a detected note mutes it";
    EXPECT_FALSE(notes.noteAt(kick(30000))) << "an added one goes";

    EXPECT_EQ(history.names(), (Steps{"Move note", "Move note", "Move note", "Mute note", "Delete 2 notes"}));
    undoAll();
    EXPECT_EQ(backend.shown.edits, before);
}

TEST_F(NoteEditorTest, HistoryTextsCountTheNotes)
{
    notes.selectAll(only(core::Lane::Snare));
    notes.copySelection();
    notes.paste(100000);
    // The pasted notes are now the selection, so the length and velocity changes apply to them and
    // not to the originals. Copying made no step of its own.
    notes.setSelectionLength(10);
    notes.setSelectionVelocity(0.3f);
    notes.setSelection(std::vector{snare(10000)});
    notes.duplicateSelection(0.0);
    // The change is 0.2 of a MIDI step, under the half that would count.
    notes.nudgeSelectionVelocity(0.2f / 127.0f);

    EXPECT_EQ(history.names(), (Steps{"Paste 3 notes", "Length of 3 notes", "Velocity of 3 notes", "Copy note"}))
        << "a change below half a MIDI step makes no step";
    const auto pasted = notes.notesOnLanes(only(core::Lane::Snare));
    // Three originals, three pasted and one duplicate, in order of position: index 1 is the
    // duplicate at 10000 + 882, and indices 4 to 6 are the pasted notes.
    ASSERT_EQ(pasted.size(), 7u);
    EXPECT_EQ(pasted[1].position, 10882) << "a duplicate follows its original by the default length";
    EXPECT_EQ(pasted[4].position, 100000);
    EXPECT_EQ(pasted[6].position, 120000) << "the clip keeps its offsets";
    EXPECT_EQ(pasted[6].length, 32) << "10 samples become the shortest length";

    notes.setSelection(std::vector{pasted[4].key});
    // Zero is exempt from the minimum of 32 samples.
    notes.setSelectionLength(0);
    EXPECT_EQ(note(pasted[4].key).length, 0) << "0 is the default length";
}

TEST_F(NoteEditorTest, MutingAnAddedNoteDeletesItAndUndoBringsItBackWhole)
{
    const auto added = notes.addNote(core::Lane::Hat, 5000, 0.7f, 900);
    ASSERT_TRUE(added);
    // Same lane and no shift: only the articulation is overridden, so the note keeps its key. This
    // gives the undo below a field beyond those passed to addNote() to restore.
    notes.moveNotes({.entries = {{*added, core::Lane::Hat}}, .overrides = {{*added, 2}}});
    const auto whole = note(*added);
    EXPECT_EQ(whole.articulation, 2);

    notes.toggleMute(std::vector{*added});
    EXPECT_FALSE(notes.noteAt(*added));
    EXPECT_TRUE(notes.selection().empty());
    ASSERT_TRUE(history.undo(model));
    EXPECT_EQ(note(*added), whole);
    EXPECT_EQ(history.names(), (Steps{"Add note", "Move note"}));
}

TEST_F(NoteEditorTest, UndoingAnUnmuteFindsTheMuteUnderItsOldId)
{
    notes.toggleMute(std::vector{snare(20000)});
    const auto muteId = backend.shown.edits.back().id;
    // The second toggle takes the mute's edit out again. Undoing it has to make that edit anew and
    // hand it the id saved in muteId, because the first toggle's step reverts by that id.
    notes.toggleMute(std::vector{snare(20000)});
    EXPECT_FALSE(note(snare(20000)).muted);
    notes.setSelection(std::vector{snare(10000)});
    notes.moveSelection(300, false);

    ASSERT_TRUE(history.undo(model));
    ASSERT_TRUE(history.undo(model));
    ASSERT_EQ(backend.shown.edits.size(), 1u);
    EXPECT_EQ(backend.shown.edits[0].id, muteId);
    ASSERT_TRUE(history.undo(model)) << "the mute's own step still finds it";
    EXPECT_TRUE(backend.shown.edits.empty());
    EXPECT_EQ(history.names(), Steps{});
}

TEST_F(NoteEditorTest, AnOperationThatIsRefusedHalfWayChangesNothing)
{
    const auto before = backend.shown.edits;
    // The first of the three mutes is made and the second refused, so the one already made must be
    // taken back.
    backend.refuseAfter(1);
    notes.toggleMute(std::vector{snare(10000), snare(20000), snare(30000)});
    EXPECT_EQ(backend.shown.edits, before);
    EXPECT_FALSE(note(snare(10000)).muted);

    // The allowance was used up above and refusal stays on, so it has to be set again. Changing
    // lanes takes two edits, a mute in the old lane and an added note in the new one; here the
    // second is refused.
    backend.refuseAfter(1);
    notes.moveNotes({.entries = {{snare(30000), core::Lane::Kick}}});
    EXPECT_EQ(backend.shown.edits, before) << "a relane is both edits or neither";
    EXPECT_FALSE(notes.noteAt(kick(30000)));
    EXPECT_TRUE(history.steps.empty());
}

TEST_F(NoteEditorTest, NotesNeverShareAKey)
{
    // Fills 50000 to 54095 without a gap. A search from 50000 gives up after these 4096 positions,
    // although 54096 is free.
    for (std::int64_t position = 50000; position < 50000 + 4096; ++position)
        detect(core::Lane::Kick, position);
    model.flushChanges();

    EXPECT_FALSE(notes.findFreeKey(core::Lane::Kick, 50000, {}));
    EXPECT_EQ(notes.findFreeKey(core::Lane::Kick, 49999, {}), kick(49999));
    EXPECT_EQ(notes.findFreeKey(core::Lane::Kick, 54095, {}), kick(54096));
    EXPECT_EQ(notes.findFreeKey(core::Lane::Kick, 54095, {kick(54096)}), kick(54097)) << "placed keys are taken";

    notes.setSelection(std::vector{kick(15000)});
    // The copy would land on 15000 + 35000 = 50000, the start of the full run. The expected 4097
    // are the 4096 detected here plus the kick at 15000.
    notes.moveSelection(35000, true);
    EXPECT_EQ(notes.notesOnLanes(only(core::Lane::Kick)).size(), 4097u) << "no copy where no key is free";
    EXPECT_TRUE(history.steps.empty());

    notes.setSelection(std::vector{snare(10000), snare(20000)});
    // Copying by 0 finds the originals' own keys taken, so the copies move on by one sample and
    // become the selection.
    notes.moveSelection(0, true);
    EXPECT_EQ(notes.selection(), (std::vector{snare(10001), snare(20001)}));
}

TEST_F(NoteEditorTest, QuantizeIsOneStepAndAStaleRunChangesNothing)
{
    const auto added = notes.addNote(core::Lane::Snare, 16500, 0.5f, 0);
    notes.setSelection({});
    history.steps.clear();
    const QuantizeGrid sixteenths{.step = 5512.5};

    auto job = notes.makeQuantizeJob(notes.unmutedKeysOnLanes(only(core::Lane::Snare)), sixteenths, 1.0f,
                                     false);
    ASSERT_TRUE(job);
    // False means that no further step is needed; finishQuantize() then applies the moves and
    // returns how many notes moved.
    EXPECT_FALSE(notes.quantizeStep(*job));
    EXPECT_EQ(notes.finishQuantize(std::move(job)), 4);
    EXPECT_EQ(note(snare(10000)).position, 11025);
    EXPECT_EQ(note(snare(20000)).position, 22050);
    EXPECT_EQ(note(snare(30000)).position, 27563) << "round(5 * 5512.5)";
    // The added note moves from 16500 to round(3 * 5512.5) = 16538 and is rekeyed there, while the
    // detected ones above keep their keys.
    EXPECT_FALSE(notes.noteAt(*added));
    EXPECT_EQ(note(snare(16538)).position, 16538);
    EXPECT_EQ(history.names(), Steps{"Quantize 4 notes"});

    // Notes are compared with the rounded grid: 27563 counts as on the line at 27562.5, so a
    // second run moves nothing.
    job = notes.makeQuantizeJob(notes.unmutedKeysOnLanes(only(core::Lane::Snare)), sixteenths, 1.0f, false);
    notes.quantizeStep(*job);
    EXPECT_EQ(notes.finishQuantize(std::move(job)), 0) << "notes on the grid make no step";

    job = notes.makeQuantizeJob(std::vector{snare(10000)}, {.step = 4410.0}, 1.0f, false);
    // Changing the selection after the job was made turns it stale. The note now sits at 11025,
    // halfway between two lines of 4410, so the 0 below comes from the stale job and not from a
    // note already on the grid.
    notes.setSelection(std::vector{snare(20000)});
    EXPECT_FALSE(notes.quantizeStep(*job));
    EXPECT_EQ(notes.finishQuantize(std::move(job)), 0);
    EXPECT_EQ(history.steps.size(), 1u);
    // A grid step of zero yields no job at all.
    EXPECT_FALSE(notes.makeQuantizeJob(std::vector{snare(10000)}, {.step = 0.0}, 1.0f, false));
}

} // namespace
} // namespace bt6::ui::midiview::logic
