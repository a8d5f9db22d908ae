#pragma once

#include "ara/instance/HostProfile.h"

#include <string_view>

namespace bt6::ara {

/// How much room a host gives the editor that the track window holds.
struct Room {
    int width = 0;
    int height = 0;
    bool on = false;

    bool operator==(const Room&) const = default;
};

/// A strip room lays the editor out short and wide; a fit room holds it at the stage's proportions.
struct RoomModes {
    Room strip;
    Room fit;

    bool operator==(const RoomModes&) const = default;
    /// 1 strip, 2 fit, 0 neither: the code of the layout trace.
    int code() const noexcept { return strip.on ? 1 : fit.on ? 2 : 0; }
};

/// Both sides above 0 and the width at least 2.4 times the height: the editor's own test for its wide layout.
bool isWideRoom(int width, int height) noexcept;

/// What the window, or the AAX host's largest view (-1 while untold), leaves the editor. A host that binds per event
/// and lets the window be resized decides from the window; REAPER docks the editor in a window of its own size.
RoomModes roomModesFor(bool vst3EventHost, bool reaper, int windowWidth, int windowHeight, double aaxMaxWidth,
                       double aaxMaxHeight) noexcept;

/// The largest size of the stage's 1480:920 proportions inside a fit room; 0 by 0 and off when it is off.
Room stageSizeIn(Room fit) noexcept;

/// The instruction that an empty window paints, or the one that brings back a track shown in another window.
std::string_view trackWindowBanner(bool openElsewhere, HostProfile::Kind host, bool vst3EventHost) noexcept;

/// The host kind of the layout trace: 1 Cubase, 2 Nuendo, 3 Samplitude or Sequoia, 4 Studio One, 0 any other.
int layoutHostCode(HostProfile::Kind host) noexcept;

} // namespace bt6::ara
