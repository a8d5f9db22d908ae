#pragma once

#include "midi/time/HostTimeMap.h"
#include "ui/edit/HitKey.h"

#include <cstdint>
#include <vector>

namespace bt6::ui::midiview::logic {

using edit::HitKey;

/// The piano roll's view of one hit, read afresh after every edit. Times are samples of the edit backend's rate.
struct Note {
    HitKey key;
    int lane = 0;
    std::int64_t position = 0; ///< where it sounds and is drawn
    float velocity = 0.0f;     ///< 0..1
    int length = 0;            ///< samples; 0 is the default of 20 ms
    float analysis = -1.0f;    ///< a hi-hat's openness or a tom's pitch; -1 for none
    std::uint8_t articulation = 255; ///< 0..3, or 255 for none
    std::uint8_t muted = 0;
    std::uint8_t added = 0;

    bool operator==(const Note&) const = default;
};

/// A copied note, placed relative to the earliest one copied with it.
struct ClipNote {
    int lane = 0;
    std::int64_t offset = 0;
    float velocity = 0.0f;
    int length = 0;
};

struct MoveEntry {
    HitKey key;
    int targetLane = 0;
};

/// Holds only for an entry that stays on its lane.
struct ArticulationOverride {
    HitKey key;
    int articulation = 0;
};

struct MoveRequest {
    std::int64_t delta = 0; ///< added to every note's sounding position
    std::vector<MoveEntry> entries;
    bool copy = false;
    std::vector<ArticulationOverride> overrides;
};

struct SelectionSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool valid = false;
};

struct QuantizeGrid {
    double step = 0.0; ///< samples per grid step, on a fixed tempo
    midi::HostTimeMap::Ptr map;
    double noteValue = 0.25; ///< quarter notes per grid step, on the map
};

} // namespace bt6::ui::midiview::logic
