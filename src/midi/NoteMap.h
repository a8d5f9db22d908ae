#pragma once

#include "core/Lane.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace bt6::midi {

/// A hit's articulation index when none was chosen for it.
inline constexpr std::uint8_t kNoArticulation = 255;

/// A hit's tom pitch or hi-hat openness when none was measured.
inline constexpr float kNotMeasured = -1.0f;

struct LaneNote {
    std::uint8_t note = 0;
    std::uint8_t channel = 1; ///< 1..16

    bool operator==(const LaneNote&) const = default;
};

enum class NoteMapPreset : std::uint8_t { Gm, Sd3, Ezd, Custom };

/// The notes that the lanes send and answer to; General MIDI by default. Safe to copy on the audio thread.
struct NoteMap {
    static constexpr float lowestTomSplitHz = 70.0f;
    static constexpr float highestTomSplitHz = 320.0f;

    NoteMapPreset preset = NoteMapPreset::Gm;
    bool hatCcOn = true;        ///< a controller carries the hi-hat's openness
    std::uint8_t hatCc = 4;     ///< its number
    bool hatCcInverted = false; ///< it is sent as 127 minus its value
    core::PerLane<LaneNote> lanes{{{36, 10}, {38, 10}, {42, 10}, {45, 10}, {51, 10}, {49, 10}}};
    bool tomAuto = true;                                    ///< tom hits are split into four notes by pitch
    bool hatAuto = true;                                    ///< hi-hat hits are split into three notes by openness
    std::array<std::uint8_t, 4> tomNotes{41, 45, 47, 50};   ///< floor, low, mid, high
    std::array<std::uint8_t, 3> hatNotes{42, 44, 46};       ///< closed, half, open
    std::array<float, 3> tomSplits{115.0f, 155.0f, 210.0f}; ///< Hz, ascending
    std::array<float, 2> hatSplits{0.465f, 0.798f};         ///< 0..1, ascending

    /// `Custom` only marks the map as set by hand; the others replace all of it.
    void applyPreset(NoteMapPreset chosen) noexcept;

    /// Sorts and limits the pitches, and marks the map as set by hand.
    void setTomSplits(std::array<float, 3> pitchesHz) noexcept;

    /// Which of the lane's split notes a hit plays: its articulation when the lane has that one, else the zone of its
    /// measured value. Nothing when it plays the lane's own note.
    std::optional<int> zoneFor(int lane, float value, int articulation) const noexcept;

    /// Note 0 on channel 1 for what is no lane.
    LaneNote noteFor(int lane, float value, int articulation) const noexcept;

    /// The note of a hi-hat or tom articulation while the lane splits its hits, else the lane's own; 0 for what is
    /// no lane.
    std::uint8_t articulationNote(int lane, int articulation) const noexcept;

    /// What the openness controller says for a hi-hat hit; nothing when it is off or the openness is unknown.
    std::optional<std::uint8_t> hatControllerValue(float openness, int articulation) const noexcept;

    bool operator==(const NoteMap&) const = default;
};

/// The note map with what is saved beside it.
struct NoteMapState {
    NoteMap map;
    bool clipOneTrack = false;      ///< a dragged clip holds all lanes on one track
    std::uint16_t revision = 4;     ///< of the saved form that it came from
    std::vector<std::uint8_t> tail; ///< what a newer revision added, written back unchanged

    bool operator==(const NoteMapState&) const = default;
};

} // namespace bt6::midi
