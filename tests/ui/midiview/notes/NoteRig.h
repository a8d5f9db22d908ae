/*
 * Sets up a backend with known hits and an edit model over it, as a fixture for note and roll
 * tests. The model is given the backend and the history by address, so both are declared before it
 * and outlive it. Tests name a note by its key, a lane plus a position, and read it back through
 * the note editor.
 */
#pragma once

#include "ui/midiview/notes/NoteBackend.h"
#include "ui/midiview/notes/NoteEditor.h"

#include <gtest/gtest.h>

namespace bt6::ui::midiview::logic {

/// Snare hits at 10000, 20000 and 30000 and a kick at 15000, on a ten-second timeline at 44.1 kHz.
struct NoteRig : testing::Test {
    NoteRig()
    {
        backend.shown.timelineLength = 441000;
        for (const std::int64_t position : {10000, 20000, 30000})
            detect(core::Lane::Snare, position);
        detect(core::Lane::Kick, 15000);
        model.attachBackend(&backend);
        model.setHistorySink(&history);
    }

    // Writes straight into the backend, so hits added after construction need a flush of the model
    // before a test looks for them.
    void detect(int lane, std::int64_t position, float velocity = 0.5f)
    {
        backend.shown.lanes[lane].hits.push_back(
            {.position = position, .velocity = velocity, .lane = static_cast<std::uint8_t>(lane)});
    }

    static std::vector<int> only(int lane) { return {lane}; }
    static HitKey snare(std::int64_t position) { return {core::Lane::Snare, position}; }
    static HitKey kick(std::int64_t position) { return {core::Lane::Kick, position}; }

    // A missing key fails the test but lets it run on with a default note.
    Note note(HitKey key) const
    {
        const auto found = notes.noteAt(key);
        EXPECT_TRUE(found) << key.lane << " " << key.position;
        return found.value_or(Note{});
    }

    void undoAll()
    {
        while (history.undo(model)) {}
    }

    NoteBackend backend;
    StepHistory history;
    edit::EditViewModel model;
    NoteEditor notes{model};
};

} // namespace bt6::ui::midiview::logic
