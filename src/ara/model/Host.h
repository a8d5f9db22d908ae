#pragma once

#include "ara/model/ObjectId.h"

#include <cstdint>

namespace bt6::ara {

struct AudioModification;
struct PlaybackRegion;

/// What an update of content leaves as it was. A host says so with each change; the plug-in with each notification.
enum ContentUpdateFlags : std::uint32_t {
    signalUnchanged = 1,
    notesUnchanged = 2,
    timingUnchanged = 4,
    tuningUnchanged = 8,
    harmonicsUnchanged = 16,
};

/// Everything but the signal: what the plug-in tells the host when its rendering of a region changes.
inline constexpr std::uint32_t onlySignalChanged = notesUnchanged | timingUnchanged | tuningUnchanged | harmonicsUnchanged;

/// The host's transport, which a plug-in may ask to move. Each request may be ignored.
///
/// Message thread.
class HostPlayback {
public:
    virtual ~HostPlayback() = default;

    virtual void requestStartPlayback() = 0;
    virtual void requestStopPlayback() = 0;
    virtual void requestSetPlaybackPosition(double seconds) = 0;
    virtual void requestSetCycleRange(double startSeconds, double durationSeconds) = 0;
    virtual void requestEnableCycle(bool enable) = 0;
};

/// The program that holds the document.
class Host {
public:
    virtual ~Host() = default;

    /// Any thread. Several may read at once. Fills the first `channelCount` channels of the source with `count` samples
    /// from `startSample`, which the plug-in keeps inside the source; a null channel is skipped. False when it cannot.
    virtual bool readSamples(HostRef source, std::int64_t startSample, int count, float* const* channels,
                             int channelCount) noexcept = 0;

    /// Whether the host lets the plug-in read the tempo and bars of its musical contexts.
    virtual bool offersContentAccess() const noexcept = 0;

    /// Its transport, where it lets plug-ins steer it; null otherwise.
    virtual HostPlayback* playbackController() noexcept { return nullptr; }

    /// Document thread. The plug-in's rendering of these objects has changed.
    virtual void audioModificationContentChanged(HostRef modification, std::uint32_t flags) = 0;
    virtual void playbackRegionContentChanged(HostRef region, std::uint32_t flags) = 0;
};

} // namespace bt6::ara
