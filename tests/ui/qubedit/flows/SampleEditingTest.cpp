/*
 * Opens one sample of a set in the SampleEditor that lies over the QubEditOverlay and follows an
 * edit there and back. The first test trims the sample, applies the trim and closes, watching
 * which undo history the host is pointed at along the way. The second puts a preview with a
 * hand-set playhead behind the editor and trims at its position. Closing and playhead updates
 * happen through the message loop, so the tests pump it until the expected state appears.
 */
#include "sources/preview/PreviewPlayer.h"
#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/RecordingPreview.h"
#include "ui/qubedit/QubEditOverlay.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

/// Keeps each history that the window's undo is pointed at.
struct UndoRoutes final : EditorHost {
    std::vector<juce::UndoManager*>& routed;
    explicit UndoRoutes(std::vector<juce::UndoManager*>& kept) : routed(kept) {}
    void close() override {}
    void routeUndo(juce::UndoManager* manager) override { routed.push_back(manager); }
};

TEST(SampleEditing, ADoubleClickedSampleOpensOverTheSetEditorAndItsTrimIsOneUndoStep)
{
    // Declared before the overlay, and therefore destroyed after it, because the host inside the
    // overlay writes to this list.
    std::vector<juce::UndoManager*> routed;
    QubEditDeps deps;
    deps.host = std::make_shared<UndoRoutes>(routed);
    QubEditOverlay overlay(std::move(deps));
    overlay.setBounds(0, 0, 1100, 700);
    std::vector<float> audio(4800);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    const std::uint64_t uid = overlay.viewModel().addSampleFromPcm("Snare", audio, 1, 48000, 0.3, 0, 0, {});
    // A uid of 0 means that the sample wasn't added.
    ASSERT_NE(uid, 0u);
    // The sample went in through the view model, so the overlay has to be told to refresh.
    // Clearing the history afterwards makes the trim the one step that the undo below can take
    // back.
    overlay.postEditRefresh();
    overlay.undoManager().clearUndoHistory();

    overlay.openSampleEditor(uid);
    SampleEditor* editor = overlay.sampleEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getBounds(), overlay.getLocalBounds());
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed.back(), &editor->undoHistory()) << "the shell's undo acts on the sample editor";
    overlay.openSampleEditor(uid);
    EXPECT_EQ(overlay.sampleEditor(), editor) << "one at a time";

    // Works on a copy of the state. Committing changes the sample editor alone, and applyEdit then
    // carries the trim over to the set's model.
    SampleEditor::State trimmed = editor->state();
    trimmed.start = 100;
    trimmed.end = 4000;
    editor->commitState(trimmed, "Trim");
    ASSERT_TRUE(editor->applyEdit());
    const logic::Sample& sample = *overlay.model().findSample(uid);
    EXPECT_EQ(sample.playStart, 100u);
    EXPECT_EQ(sample.playEnd, 4000u);
    // Just the play range moves. The 4800 stored frames stay, which is what lets the trim be
    // undone without keeping other audio.
    EXPECT_EQ(sample.frames, 4800u) << "a trim keeps the audio";
    EXPECT_EQ(overlay.undoManager().getUndoDescription(), "Edit sample audio");

    editor->requestClose();
    // The editor is removed later, from the message loop, so the test has to pump. After this the
    // editor pointer must no longer be used.
    test::pumpUntil([&] { return overlay.sampleEditor() == nullptr; });
    EXPECT_EQ(overlay.sampleEditor(), nullptr);
    EXPECT_EQ(routed.back(), &overlay.undoManager()) << "closed: the set editor's own history again";
    overlay.undoManager().undo();
    EXPECT_EQ(overlay.model().findSample(uid)->playStart, 0u) << "the set editor's undo takes the trim back";
}

TEST(SampleEditing, TheSampleEditorFollowsThePreviewPlayersPlayheadAndTrimsAtIt)
{
    // The overlay gets a raw pointer to the player, so the player is declared first and outlives
    // it.
    lib::PreviewPlayer player;
    QubEditDeps deps;
    deps.preview = &player;
    deps.sampleRate = 48000.0;
    const auto preview = std::make_shared<test::RecordingPreview>();
    preview->head = {.playing = true, .frame = 1200, .length = 4800};
    deps.setPreview = preview;
    QubEditOverlay overlay(std::move(deps));
    overlay.setBounds(0, 0, 1100, 700);
    const std::vector<float> audio(4800, 0.25f);
    const std::uint64_t uid = overlay.viewModel().addSampleFromPcm("Snare", audio, 1, 48000, 0.3, 0, 0, {});
    ASSERT_NE(uid, 0u);
    overlay.openSampleEditor(uid);
    SampleEditor* editor = overlay.sampleEditor();
    ASSERT_NE(editor, nullptr);

    editor->startPlayback();
    ASSERT_TRUE(editor->isPlaying());
    // The position is negative until the editor has first read the preview's head.
    ASSERT_TRUE(test::pumpUntil([&] { return editor->playheadPosition() >= 0; }));
    EXPECT_EQ(editor->playheadPosition(), 1200) << "the player's frames, at its own rate";
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(']')));
    EXPECT_EQ(editor->state().end, 1200) << "the end moves to the playhead";

    // Moves just the frame up to the length of 4800, and the editor has to take that as the end of
    // the sound.
    preview->head.frame = 4800;
    EXPECT_TRUE(test::pumpUntil([&] { return !editor->isPlaying(); })) << "the sound has played out";
}

} // namespace
} // namespace bt6::ui::qubedit
