#pragma once

#include "ara/model/ObjectId.h"
#include "core/bytes/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::map {
class MapSession;
}

namespace bt6::ara {

class ProcessorPort;

/// How the document controller and the other instances of a document reach one bound processor instance.
///
/// Message thread. A member that runs elsewhere says so.
class AraInstanceLink {
public:
    virtual ~AraInstanceLink() = default;

    virtual map::MapSession* mapSession() = 0;
    /// The track's map state block; empty while the map holds no hits and no edits.
    virtual fmt::Bytes exportMapBlock() = 0;
    /// The key of everything the controller keeps for the instance's track; `noTrack` when it has none.
    virtual TrackIdentity trackIdentity() const = 0;
    /// The host's order of the first track the instance covers; 0 when it covers none.
    virtual std::int64_t trackOrderKey() const = 0;
    /// The one instance of its track that analyses it.
    virtual bool isTrackOwner() const = 0;
    /// The instance's way into its processor; null before it has one.
    virtual ProcessorPort* port() = 0;
    /// The owner, and no editor view is bound: it plays the track, so its state is the track's.
    virtual bool isOwnerWithoutView() const = 0;
    virtual std::string trackName() const = 0;
    /// The persistent ids of the modifications whose regions the instance covers, each once, in document order.
    virtual std::vector<std::string> audioModificationIds() const = 0;
    /// The complete plug-in state, as the host would save it.
    virtual fmt::Bytes captureStateForKeep() = 0;
    /// The same state, taken as a copy for another document rather than as a save. The thread that asks.
    virtual fmt::Bytes captureState() = 0;
    /// Could own its track: a playback renderer and a track in hosts that bind per event, else an editor renderer.
    virtual bool isEligibleOwner() const = 0;
    virtual bool hasEditorRole() const = 0;
    virtual bool isEventEditorRenderer() const = 0;
    /// Any thread. Changes while the host processes the instance's preview output.
    virtual std::uint64_t renderCounter() const noexcept = 0;
    /// Another instance of the document is going.
    virtual void linkDeparted(AraInstanceLink& link) = 0;
};

} // namespace bt6::ara
