#pragma once

#include "drums/Stroke.h"
#include "sources/build/SetDraft.h"
#include "sources/instrument/Instrument.h"

#include <string>

// Sample sets and audio files made of synthetic drums. Everything here throws `std::runtime_error` when it fails.

namespace bt6::drums {

struct Articulation {
    std::string name;
    Stroke stroke; ///< its force and seed are set for each sample
};

/// What stands on each band's centre, as a share of the loudest band's.
enum class Levelling {
    Peak,   ///< each take's peak
    Attack, ///< each take's attack level as the set editor measures it, so that its automatic sort keeps the bands
};

/// The samples stand in the order articulation, band (soft to loud), take; each is followed by its room sample.
struct SetRecipe {
    Drum drum = Drum::Snare;
    int bands = 2;
    int takes = 2;
    int sampleRate = 44100;
    int channels = 1;
    int bits = 16;
    bool withRoom = false;                   ///< room channel 1, at level 0.5
    std::vector<Articulation> articulations; ///< one plain stroke when empty
    std::string name = "Test Set";
    Levelling levelling = Levelling::Peak;
    /// How much of each sample loads with the set; none keeps every sample whole, so that no voice streams its tail.
    std::optional<std::uint32_t> headMs = fmt::standardHeadMs;
};

/// Closed, half open, open, pedal.
std::vector<Articulation> hiHatArticulations();

/// High, mid, floor.
std::vector<Articulation> tomArticulations();

fmt::SetDraft makeSet(const SetRecipe& recipe = {});

/// A set of any mono signals, stored exactly as floats: one band for each, softest first.
fmt::SetDraft makeSetOf(const std::vector<std::vector<float>>& signals, int sampleRate = 44100);

/// These return `path`.
std::string writeSet(const std::string& path, const fmt::SetDraft& set);
std::string writeSet(const std::string& path, const SetRecipe& recipe = {});
std::string writeWav(const std::string& path, const lib::WavData& audio);
std::string writeWav(const std::string& path, std::span<const float> mono, int sampleRate, int bits = 24);

std::unique_ptr<Instrument> loadInstrument(const std::string& path, int sessionRate = 44100);

/// An instrument that streams like any other, from a file that is already deleted. Its `path` is the set's name.
std::unique_ptr<Instrument> makeInstrument(const fmt::SetDraft& set, int sessionRate = 44100);
std::unique_ptr<Instrument> makeInstrument(const SetRecipe& recipe = {}, int sessionRate = 44100);

} // namespace bt6::drums
