#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bt6::engine {

inline constexpr int maxArticulations = 16;

/// A set of articulations: bit a - 1 stands for articulation a.
using ArticulationMask = std::uint16_t;

/// Empty for a number outside 1..16.
constexpr ArticulationMask articulationBit(int articulation) noexcept
{
    return articulation >= 1 && articulation <= maxArticulations
               ? static_cast<ArticulationMask>(1u << (articulation - 1))
               : ArticulationMask{0};
}

/// Which samples of an instrument may play for a hit: a row for each dynamics band, a column for each articulation.
///
/// Bands, articulations, positions in a cell and sample numbers all count from 1. The table of an installed
/// instrument never changes, so any thread may read it; no query allocates.
struct LayerTable {
    struct Record {
        int band = 0;
        int position = 0;
        int articulation = 0;
        int sample = 0;
    };

    /// One step of an articulation's ladder from soft to loud.
    struct Rung {
        int band = 0;
        float impulse = 0.0f;
    };

    LayerTable() = default;

    /// Gives an invalid table when an impulse is missing, a record is out of range, or the positions of a cell are
    /// not exactly 1..n.
    LayerTable(int bands, std::span<const float> bandImpulses, std::span<const Record> records);

    /// The sample numbers of a cell; none for an invalid table or a cell outside it.
    std::span<const int> cell(int band, int articulation) const noexcept;

    /// The bands that have samples of the articulation, by rising impulse.
    std::span<const Rung> ladderOf(int articulation) const noexcept;

    /// 0 when the cell does not hold the sample.
    int positionOf(int sample, int band, int articulation) const noexcept;

    /// Whether some band has a sample of the articulation.
    bool hasSamples(int articulation) const noexcept;
    ArticulationMask articulationsWithSamples() const noexcept;

    /// The highest articulation that has samples, at least 1.
    int layerCount() const noexcept;

    /// The articulation for a slot to play: `preferred` if it has samples, else the first that has, else 1. A hi-hat
    /// slot passes over the pedal articulations while there is another.
    int pickBand(int preferred, bool forHiHat) const noexcept;

    bool valid = false;
    int bandCount = 0;
    bool hasRoundRobin = false;     ///< some cell holds more than one sample
    ArticulationMask pedalMask = 0; ///< the hi-hat pedal articulations; set by the instrument's loader
    std::vector<float> impulses;    ///< the loudness of each band
    std::vector<int> cellStart;     ///< where each cell begins in `cellSamples`, band by band, and where the last ends
    std::vector<int> cellSamples;
    std::vector<Rung> ladder;
    std::array<std::size_t, maxArticulations + 1> ladderStart{};

private:
    bool fillCells(std::span<const Record> records);
    void buildLadders();
};

} // namespace bt6::engine
