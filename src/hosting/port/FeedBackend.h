#pragma once

#include "midi/ChannelMessage.h"
#include "midi/FeedPresence.h"

#include <memory>
#include <string>

namespace bt6 {

/// Where the virtual MIDI output's messages go: the system's MIDI sequencer, or a recorder in tests.
/// Worker thread (bt6 midi feed).
class FeedBackend {
public:
    virtual ~FeedBackend() = default;

    /// Makes the port; `whyNot` says why when it answers `Absent`.
    virtual midi::FeedPresence open(std::string& whyNot) = 0;
    virtual void send(const midi::ChannelMessage&) = 0;
};

/// The ALSA sequencer's port "Brontal 6 Feed".
std::unique_ptr<FeedBackend> makeSequencerBackend();

} // namespace bt6
