#pragma once

#include "support/LoopbackService.h"

#include <string>

namespace bt6 {
class Brontal6AudioProcessorEditor;
}

namespace bt6::test {

/// The loopback community service, which the user's settings point the editors at, with the user signed in and a
/// handle taken, as a user who shares sets is. Made before the first editor opens.
class ShareService {
public:
    ShareService();

    LoopbackService service;
};

/// What the user does in the views of an open editor, each a round that opens a view, changes it, has it saved and
/// closes it. Each gives an empty text, or what went wrong. Message thread.
class ViewRounds {
public:
    /// `setPath` is a set of the user's, which the set editor edits on `setLane` and saves in place.
    ViewRounds(int setLane, std::string setPath) : lane(setLane), path(std::move(setPath)) {}

    /// The set editor: the set is dropped on the lane, the editor opens on it, renames a band, saves over the set
    /// and closes.
    std::string editSet(Brontal6AudioProcessorEditor&, int round);
    /// The synth editor, from the snare's strip on the mix page: turns the decay and closes.
    std::string editSynth(Brontal6AudioProcessorEditor&, int round);
    /// The MIDI page: mutes or unmutes the first note that it shows, if any, and goes back to the edit page.
    std::string editMidi(Brontal6AudioProcessorEditor&);
    /// Shares a new set from the library page and waits until the service has it live.
    std::string share(Brontal6AudioProcessorEditor&, int round);

private:
    int lane;
    std::string path;
};

} // namespace bt6::test
