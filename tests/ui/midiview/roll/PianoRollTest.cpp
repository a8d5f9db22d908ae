/*
 * Drives a piano roll with simulated keys, clicks and drags, and checks what reaches the notes and
 * the undo history. Pointer positions are worked out from the roll's own rows and geometry, so the
 * tests follow its layout. The roll draws from its own list of notes, which has to be refreshed
 * after the model or backend is changed behind its back. Edits are read back through the rig's
 * separate note editor, which works on the same model, and the names in the history show how many
 * undo steps a gesture made.
 */
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "ui/midiview/notes/NoteRig.h"
#include "ui/midiview/roll/PianoRoll.h"

namespace bt6::ui::midiview {
namespace {

using logic::Note;
using Steps = std::vector<std::string>;

/// The roll over the rig's notes, 1000 by 400 pixels, with the kick and snare rows shown.
struct PianoRollTest : logic::NoteRig {
    // The rig's constructor has already filled the backend and attached it, so the refresh finds
    // the four notes. The size comes first, as the geometry that the tests ask for depends on it.
    PianoRollTest()
    {
        roll.setShownLanes({true, true, false, false, false, false});
        roll.setSize(1000, 400);
        roll.refreshNotes();
    }

    // Looks the note up among those the roll shows, so a note that was added without a refresh is
    // not found. That fails the test, and the origin is returned instead of reading past the end
    // of the list.
    juce::Point<int> centreOf(edit::HitKey key) const
    {
        const auto& shown = roll.shownNotes();
        const auto found = std::ranges::find(shown, key, &Note::key);
        EXPECT_NE(found, shown.end());
        return found != shown.end() ? roll.geometry().noteRect(*found).getCentre().toInt() : juce::Point<int>();
    }

    /// A point on a note's velocity stem, `depth` pixels below the top of the velocity lane. The lane lies below
    /// the rows and its 28 pixel header; its height spans 127 at the top to 0 at the bottom, and no velocity is
    /// below 1.
    juce::Point<int> stem(edit::HitKey key, int depth) const
    {
        // With two rows of 116 pixels from 58 down, the last row ends at 290, and the velocity
        // lane starts at 318 after its header.
        const int last = static_cast<int>(roll.rowLanes().size()) - 1;
        return {juce::roundToInt(roll.geometry().xOf(key.position)),
                roll.rows().rowTop(last) + roll.rows().rowHeight(last) + 28 + depth};
    }
    // The test's own statement of the lane's scale. Depth 18 of 72 gives 0.75 x 127 = 95.25, so
    // 95; depth 90 comes out negative and is raised to 1.
    static int velocityAt(int depth)
    {
        return std::clamp(static_cast<int>(std::lround((1.0f - depth / velocityLaneHeight) * 127.0f)), 1, 127);
    }
    // The shown velocity follows a drag in progress, while the stored one changes on release. Both
    // are whole numbers up to 127, so they can be compared.
    int shownVelocity(edit::HitKey key) const { return static_cast<int>(roll.geometry().displayedVelocity(note(key))); }
    int storedVelocity(edit::HitKey key) const { return static_cast<int>(std::lround(note(key).velocity * 127.0f)); }

    static constexpr float velocityLaneHeight = 72.0f;
    test::ParameterProcessor parameters;
    // Built from the parameters declared above it and the model in the base class, so it has to
    // come after both.
    PianoRoll roll{parameters.apvts, model};
};

TEST_F(PianoRollTest, RowsAndVelocityLaneShareTheHeight)
{
    EXPECT_EQ(roll.rowLanes(), (std::vector<int>{core::Lane::Kick, core::Lane::Snare}));
    EXPECT_EQ(roll.rows().rowTop(0), 58) << "below the toolbar and the ruler";
    // 58 + 2 x 116 = 290 for the rows, then 28 for the header and 72 for the lane, which reaches
    // 390 of the 400 pixels.
    EXPECT_EQ(roll.rows().rowHeight(0), 116) << "two rows leave the velocity lane 72 pixels";
    EXPECT_EQ(roll.viewport().widthPx, 842);
    EXPECT_EQ(roll.rows().rowAt(10.0f), 0) << "above the first row counts as it";
    EXPECT_EQ(roll.rows().rowAt(1000.0f), 1);
    const auto rect = roll.geometry().noteRect(note(snare(10000)));
    EXPECT_GE(rect.getWidth(), 7.0f);
}

TEST_F(PianoRollTest, KeysEditTheSelectionAsSingleSteps)
{
    test::click(roll, centreOf(snare(20000)));
    // The roll has a note editor of its own, apart from the rig's, so the selection is read from
    // the roll's.
    EXPECT_EQ(roll.noteEditor().selection(), std::vector{snare(20000)});
    EXPECT_EQ(model.selection(), snare(20000)) << "the hit editor sees the roll's selection";

    EXPECT_TRUE(test::pressKey(roll, 'M'));
    EXPECT_TRUE(note(snare(20000)).muted);
    EXPECT_TRUE(test::pressKey(roll, 'M'));
    EXPECT_FALSE(note(snare(20000)).muted);

    EXPECT_TRUE(test::pressKey(roll, juce::KeyPress::upKey));
    EXPECT_TRUE(note(kick(20000)).added) << "Up moves the note to the row above";
    // Copying leaves no entry in the history below. The paste puts the copied kick at the playhead
    // and selects it, which is why the delete that follows removes the pasted note and not the one
    // at 20000.
    EXPECT_TRUE(test::pressKey(roll, 'C', juce::ModifierKeys::commandModifier));
    roll.setPlayhead(300000, false, false);
    EXPECT_TRUE(test::pressKey(roll, 'V', juce::ModifierKeys::commandModifier));
    EXPECT_TRUE(notes.noteAt(kick(300000))) << "pasted at the playhead";
    EXPECT_TRUE(test::pressKey(roll, juce::KeyPress::deleteKey));
    EXPECT_FALSE(notes.noteAt(kick(300000)));

    EXPECT_EQ(history.names(), (Steps{"Mute note", "Mute note", "Move note", "Paste note", "Delete note"}));
    EXPECT_FALSE(test::pressKey(roll, juce::KeyPress::deleteKey)) << "nothing selected is not consumed";
}

TEST_F(PianoRollTest, DrawingAndDoubleClicksAddAndRemove)
{
    EXPECT_TRUE(test::pressKey(roll, '2'));
    EXPECT_EQ(roll.tool(), 1);
    // Row 1 is the snare row, so the drawn note belongs to that lane. Where it lands in time is
    // left open, and its key is taken from the selection.
    test::click(roll, {700, roll.rows().rowTop(1) + 20});
    ASSERT_EQ(history.names(), Steps{"Add note"});
    const auto added = roll.noteEditor().selection().at(0);
    EXPECT_EQ(added.lane, core::Lane::Snare);
    // The tool is changed back before the double click, so that this is tested as a deletion and
    // not as more drawing.
    test::pressKey(roll, '1');
    test::doubleClick(roll, centreOf(added));
    EXPECT_FALSE(notes.noteAt(added));
    EXPECT_EQ(history.names(), (Steps{"Add note", "Delete note"}));
}

TEST_F(PianoRollTest, AStemDraggedInTheVelocityLaneTakesThePointersHeightInOneStep)
{
    constexpr int middle = 36;
    // The rig's 0.5 is 63.5 of 127 and rounds to 64, and so does half the lane's height. A press
    // at this depth therefore meets the tops of the stems.
    ASSERT_EQ(velocityAt(middle), 64) << "where the rig's velocities stand";
    for (const int depth : {0, 18, 54, 71, 90 /* below the lane: 1 */, -30 /* above it: 127 */}) {
        const int expected = velocityAt(depth);
        // The press is held open so that the velocities can be read between the move and the
        // release.
        test::Press press(roll, stem(snare(20000), middle));
        press.moveTo(stem(snare(20000), depth));
        EXPECT_EQ(shownVelocity(snare(20000)), expected) << depth << ": the stem follows the pointer";
        EXPECT_EQ(storedVelocity(snare(20000)), 64) << depth << ": nothing is stored before the release";
        press.release();
        EXPECT_EQ(storedVelocity(snare(20000)), expected) << depth;
        EXPECT_EQ(storedVelocity(snare(10000)), 64) << depth << ": the other stems stay";
        EXPECT_EQ(storedVelocity(kick(15000)), 64) << depth;
        EXPECT_EQ(history.names(), Steps{"Note velocity"}) << depth;
        // Each depth starts from velocity 64 with an empty history. The undo goes through the
        // model, not the roll, so the roll has to be refreshed before the next press.
        undoAll();
        history.steps.clear();
        roll.refreshNotes();
    }
}

TEST_F(PianoRollTest, ASelectionDraggedInTheVelocityLaneMovesByTheSameAmount)
{
    roll.noteEditor().setSelection({snare(10000), kick(15000)});
    // Unequal velocities tell a shared shift from a shared value. Setting them is a step of its
    // own, so the history is cleared before the drag.
    roll.noteEditor().setVelocities(std::vector<std::pair<edit::HitKey, float>>{{snare(10000), 40.0f / 127.0f}});
    history.steps.clear();
    roll.refreshNotes();

    // 95 - 64 = 31, so the kick ends at 95 and the selected snare at 40 + 31 = 71, and the two
    // stay 24 apart.
    const int raise = velocityAt(18) - velocityAt(36);
    test::drag(roll, stem(kick(15000), 36), stem(kick(15000), 18));
    EXPECT_EQ(storedVelocity(kick(15000)), 64 + raise);
    EXPECT_EQ(storedVelocity(snare(10000)), 40 + raise);
    EXPECT_EQ(storedVelocity(snare(20000)), 64) << "not selected";
    EXPECT_EQ(history.names(), Steps{"Velocity of 2 notes"});
}

TEST_F(PianoRollTest, ASweepAcrossTheVelocityLaneDrawsEveryStemItCrosses)
{
    // The sweep starts 12 pixels left of the first stem and ends 12 right of the last, so the
    // press does not begin on a stem.
    const auto from = stem(snare(10000), 18) - juce::Point<int>(12, 0);
    const auto to = stem(snare(20000), 18) + juce::Point<int>(12, 0);
    ASSERT_GT(to.x - from.x, 20);
    test::Press press(roll, from);
    // Moving one pixel at a time gives the roll a position over each stem on the way.
    for (int x = from.x; x <= to.x; ++x)
        press.moveTo({x, from.y});
    press.release();
    for (const auto key : {snare(10000), kick(15000), snare(20000)})
        EXPECT_EQ(storedVelocity(key), velocityAt(18)) << key.lane << " " << key.position;
    EXPECT_EQ(storedVelocity(snare(30000)), 64) << "beyond the sweep";
    EXPECT_EQ(history.names(), Steps{"Velocity of 3 notes"});
}

TEST_F(PianoRollTest, ALargeQuantizeRunsInSlicesAndEscapeChangesNothing)
{
    // With the rig's kick at 15000 this makes 130. The grid lines lie at multiples of 5512.5, and
    // none of the added kicks falls on one, so each has somewhere to move.
    for (int i = 0; i < 129; ++i)
        detect(core::Lane::Kick, 100000 + i * 1000 + 7);
    model.flushChanges();
    roll.refreshNotes();
    std::optional<logic::QuantizeDiv> preset;
    std::function<void(std::optional<logic::QuantizeDiv>)> answer;
    // Stands in for the options dialog. It keeps the reply, so the test decides when the question
    // is answered.
    roll.onQuantizeOptions = [&](int division, auto reply) {
        preset = static_cast<logic::QuantizeDiv>(division);
        answer = std::move(reply);
    };

    test::click(roll, centreOf(kick(100007)));
    roll.noteEditor().selectAll(std::vector<int>{core::Lane::Kick});
    test::pressKey(roll, 'Q');
    ASSERT_TRUE(answer);
    EXPECT_EQ(preset, 4);
    answer(4);
    EXPECT_TRUE(roll.isQuantizing());
    EXPECT_NE(test::findVisible(roll, [](auto& c) { return c.getName() == "Quantize progress"; }), nullptr);
    // Straight to the roll, before the first slice runs.
    EXPECT_TRUE(roll.keyPressed(juce::KeyPress('m'))) << "keys are held while it runs";
    EXPECT_TRUE(note(kick(100007)).muted == false);
    // Escape ends the run before a slice has been handled, so no step is recorded and the kick
    // stays at 100007.
    EXPECT_TRUE(roll.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(roll.isQuantizing());
    EXPECT_TRUE(history.steps.empty());
    EXPECT_EQ(note(kick(100007)).position, 100007);

    test::pressKey(roll, 'Q');
    answer(4);
    // The slices run from the message loop, so the loop has to be turned until the run has
    // finished.
    while (roll.isQuantizing())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(history.names(), Steps{"Quantize 130 notes"});
    // 100007 / 5512.5 is about 18.14, so the nearest grid line is number 18, at 99225.
    EXPECT_EQ(note(kick(100007)).position, std::llround(18 * 5512.5));
}

} // namespace
} // namespace bt6::ui::midiview
