#pragma once

#include "ui/mix/eq/EqStage.h"

namespace bt6::ui::mix {

/// Where an EQ's frequencies, levels, nodes and curves lie in a graph of some size.
struct EqGeometry {
    static constexpr float rangeDb = 12.0f;

    float xOf(double hz) const;
    float yOf(double db) const;
    float freqAt(float x) const;
    float dbAt(float y) const;

    float nodeRadius() const { return std::clamp(0.06f * height, 3.5f, 7.0f); }
    /// A band without a gain has its node on its own curve.
    juce::Point<float> nodeOf(int band) const;
    /// The nearest node within reach; on the summed curve, the node nearest in frequency.
    std::optional<int> bandAt(juce::Point<float>) const;

    /// Of one band, or of all together.
    juce::Path curveOf(std::optional<int> band) const;

    /// What a band becomes when its node is dragged by `offset`.
    dsp::EqBand dragged(dsp::EqBand, juce::Point<float> offset) const;

    const EqStage& stage;
    float width, height;
};

} // namespace bt6::ui::mix
