#pragma once

#include <optional>
#include <span>
#include <vector>

namespace bt6::ui::edit {

/// A curve exponent brought into 0.25..4; 1 for what is not finite.
double clampCurve(double exponent) noexcept;

/// Thins levels in 0..1 to at most 128, each the mean of one bin. Shorter lists stay as they are.
std::vector<float> binLevels(std::span<const float> levels);

/// What the velocity map shows: how a hit's velocity chooses a dynamics layer, and how loud that then plays.
struct VelocityCurve {
    static constexpr int topVelocity = 127;
    static constexpr int narrowestRange = 4;

    struct Point {
        int layer = 0; ///< From 1.
        float level = 0.0f;
        bool operator==(const Point&) const = default;
    };

    /// The velocities, 0..1, that play a layer.
    struct Band {
        int layer = 0;
        float lower = 0.0f;
        float upper = 0.0f;
    };

    double levelExponent = 1.0; ///< The curve that the user bends.
    double shapeExponent = 1.0; ///< Bends the borders between the layers; 0 or less leaves them straight.
    double power = 1.0;         ///< The exponent of the dynamic tracking.
    bool linkShape = true;      ///< `setCurve` also writes `shapeExponent`.
    bool linkPower = true;      ///< `setCurve` also writes `power`.
    float blend = 1.0f;         ///< The amount of dynamic tracking.

    std::vector<float> hitVelocities;
    std::vector<Point> points; ///< In ascending order of level.

    int clipLow = 0; ///< The sample range.
    int clipHigh = topVelocity;
    int windowLow = 0; ///< The dynamic spread.
    int windowHigh = topVelocity;

    void setCurve(double exponent) noexcept;

    /// Both keep their ends `narrowestRange` apart; the low end gives way.
    void setWindow(int low, int high) noexcept;
    void setClip(int low, int high) noexcept;

    double gainAt(float velocity) const noexcept;

    /// The power of two that the whole curve fits under.
    double displayScale() const noexcept;

    std::vector<Band> layerBands() const;

    /// Moves a velocity into the sample range and, for a layer above 0, into that layer's band, keeping `margin` from
    /// inner edges. Nothing when no velocity plays the layer.
    std::optional<float> clampToLayerBand(float velocity, int layer, float margin) const;
};

} // namespace bt6::ui::edit
