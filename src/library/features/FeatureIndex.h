#pragma once

#include <cstddef>

namespace bt6::lib::feature {

/// The places in a `FeatureVector`. Stored measurements depend on them.
enum Index : std::size_t {
    LogAttackTime,
    EarlyEnergyShare,
    CrestFactor,
    TemporalCentroid,
    DecayTime,
    DecaySlope,
    DecayRoughness,
    EnergyBalance,

    MeanShape = 8, ///< The eight statistics of a `FrameShape`, averaged over the frames.
    MeanCentroid = MeanShape,
    MeanFlatness = MeanShape + 6,
    ShapeSpread = 16, ///< Their standard deviations.

    EarlyCentroid = 24,
    EarlyFlatness,
    LateCentroid,
    LateFlatness,

    // The shares of nine bands, named for their lower edges in Hz.
    Share30,
    Share80,
    Share150,
    Share300,
    Share600,
    Share1200,
    Share2500,
    Share5000,
    Share10000,

    MelCepstrum = 37, ///< 13 coefficients.

    LowFundamental = 50,
    LowPeakProminence,
    HarmonicShare,
    BandPeak,
    BandPeakProminence,
    BandDecay,
    Brightness,
};

} // namespace bt6::lib::feature
