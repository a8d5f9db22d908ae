#pragma once

#include "ara/model/Host.h"

#include <cstdint>

namespace bt6::ui::editor {

struct EditorContext;

/// Where the host of the instance's document lets plug-ins steer its transport, a click in the hit editor or the
/// MIDI view moves the host's playhead, and a loop drawn in the MIDI view becomes the host's cycle.
///
/// Message thread.
class HostSeeking {
public:
    explicit HostSeeking(EditorContext& shared) noexcept : editor(shared) {}

    /// Every tick: installs the views' hooks when steering becomes possible and empties them when it no longer is.
    void tick();

    bool isAvailable() const noexcept { return available; }

private:
    ara::HostPlayback* playback() const;
    double sampleRate() const;
    void seek(std::int64_t position);
    void setRange(std::int64_t start, std::int64_t end, bool loop);
    void installHooks(bool on);

    EditorContext& editor;
    bool available = false;
};

} // namespace bt6::ui::editor
