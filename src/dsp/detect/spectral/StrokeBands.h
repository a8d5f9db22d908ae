#pragma once

#include "dsp/filter/Biquad.h"

#include <array>
#include <span>

namespace bt6::dsp {

/// Where in the spectrum a lane's strokes rise, learned from the strokes it accepts, so that a candidate on a ring can
/// be asked whether it raises the ring where this drum would.
///
/// Six bands, about an octave and a half wide each, from 60 Hz to 6.3 kHz. A kick's strokes rise most in the lowest,
/// a hi-hat's in the highest; another drum's bleed on the ring rises elsewhere. One thread at a time; nothing
/// allocates.
class StrokeBands {
public:
    static constexpr int bandCount = 6;

    /// The energy of each band just before an onset and just after it.
    struct Measure {
        std::array<float, bandCount> before{};
        std::array<float, bandCount> after{};
        /// The same over the half of either span nearest the onset, where a stick's attack lies.
        std::array<float, bandCount> beforeNear{};
        std::array<float, bandCount> afterNear{};
    };

    void prepare(float sampleRate) noexcept;
    void reset() noexcept;

    /// Over `span` samples on either side of the onset; the filters settle on the `span` before those.
    Measure measure(std::span<const float> window, int onset, int span) const noexcept;

    /// Adds a stroke of the lane to what is known of its bands.
    void learn(const Measure& stroke) noexcept;

    /// The RMS after the onset over the RMS before it, in whichever of the lane's own bands rises most; negative
    /// while no stroke has been learned. A band is the lane's own when its strokes add at least a tenth as much
    /// energy to it as to the band where they add the most: a kick's two lowest, a snare's body and its wires.
    float ownBandRise(const Measure& candidate) const noexcept;

    /// Whether the lane's strokes add energy at 2.5 kHz, where a stick's attack lies, as a beater's do not. False while
    /// no stroke has been learned.
    bool struckWithStick() const noexcept;

    /// The share of what the lane's strokes add that lies from 400 Hz up; negative while no stroke has been learned.
    float laneUpperShare() const noexcept;

    /// A stick's stroke on a ring, for a lane whose own strokes rise at 2.5 kHz, where a stick's attack lies: at least
    /// doubles the energy there, and raises the body's bands (400 Hz and 1 kHz) no less than the lowest two, where a
    /// kick's bleed rises most. False while no stroke has been learned.
    bool risesAsStroke(const Measure& candidate) const noexcept;

    /// What the candidate adds from 400 Hz up, as a share of all that it adds, over the share that the lane's strokes
    /// add there: near 1 or more for a stroke of the lane, near 0 for what rises in the lowest bands alone, a kick's
    /// bleed or the ring's own low modes swelling. A stroke brings its share either with its attack or over its body,
    /// so this is the larger of the share over the whole span and over the half of it nearest the onset. Negative while
    /// no stroke has been learned, or where the candidate adds nothing, or the lane's strokes add nothing there.
    float upperShare(const Measure& candidate) const noexcept;

    /// How alike what the candidate adds is to what one of the lane's last strokes added, band by band: the cosine of
    /// the two spread over the bands, the larger over the whole span and over the half nearest the onset. Near 1 for a
    /// stroke of the lane, however soft, whose energy lies where its loud ones put it; low for another drum's bleed,
    /// whose energy lies where that drum sounds. A lane of several drums, toms, has each drum among its last strokes.
    /// Negative while no stroke has been learned, or where the candidate adds nothing.
    float likeness(const Measure& candidate) const noexcept;

    /// The likeness under which a candidate that also adds far less in the lowest band than the lane's strokes
    /// (`lowestBandShort`) is unlike them: `spreadLikeness` times as far from 1 as the lane's strokes, on average, lie
    /// from the ones before them. A kick's beater strikes the same every time, so a snare's bleed that shares its 150
    /// Hz band still lies far out. Negative while too few strokes have been learned, or where the lane's strokes add
    /// little in the two lowest bands, as a hi-hat's do.
    float likenessOfStroke() const noexcept;

    /// Whether the lane's strokes add 30% or more of all that they add in the two lowest bands, as a kick's or a tom's do
    /// and a hi-hat's do not: only then do they tell a higher drum's bleed by `lowestBandShort`. False while no stroke
    /// has been learned.
    bool addsLowDown() const noexcept;

    /// How far what the candidate adds at 60 Hz, against what it adds at 150 Hz, falls short of that of every one of
    /// the lane's last strokes: the natural logarithm of the ratio of the two ratios, 0 where it adds as much low
    /// down as one of them, the least over the whole span and over the half nearest the onset. A drum's soft stroke
    /// is duller than its loud ones, never thinner at the bottom; a higher drum's bleed is: a kick's strokes add about
    /// as much to either band, a snare's or a tom's far more at 150 Hz. Negative while no stroke has been learned, or
    /// where the candidate adds nothing.
    float lowestBandShort(const Measure& candidate) const noexcept;

    /// What the candidate adds from 2.5 kHz up, where a stick's attack and a snare's wires sound, as a share of all
    /// that it adds, over the share that the lane's strokes add there; the larger over the whole span and over the half
    /// nearest the onset. A stick's soft stroke still brings its attack and sets the wires going; a kick's bleed adds
    /// next to nothing there. Negative while no stroke has been learned, in a lane not struck with a stick
    /// (`struckWithStick`), or where the candidate adds nothing.
    float stickShare(const Measure& candidate) const noexcept;

private:
    /// The strokes remembered one by one, for `likeness`.
    static constexpr int shapeCount = 8;

    std::array<BiquadCoeffs, bandCount> bands{};
    std::array<float, bandCount> meanShare{};
    int strokes = 0;
    /// What each of the last strokes added to each band, as a share of all it added.
    std::array<std::array<float, bandCount>, shapeCount> shapes{};
    int shapesKept = 0;
    int nextShape = 0;
    /// How far from 1, on average, each learned stroke's likeness to the ones before it lay.
    float unlikeness = 0.0f;
    int unlikenessCount = 0;
};

} // namespace bt6::dsp
