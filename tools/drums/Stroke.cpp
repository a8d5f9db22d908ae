/*
 * Turns a stroke into mono audio: strike picks the recipe for the drum, the recipe fills a Sound
 * with layers, and render finishes it at the peak that belongs to the force. Levels inside a
 * recipe therefore set only the balance of its layers and how hard it saturates, not the final
 * loudness. Two random streams feed the recipes: `take` varies with the stroke's seed, while
 * `metal` depends on the drum alone and keeps a cymbal the same from stroke to stroke.
 */
#include "drums/Stroke.h"

#include "drums/Sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace bt6::drums {
namespace {

/// The modes of an ideal circular membrane, relative to its lowest.
constexpr std::array membraneRatios{1.0,   1.594, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501,
                                    3.600, 3.652, 4.060, 4.154, 4.601, 4.832, 5.131, 5.540};

struct Head {
    double hz;
    double decaySeconds;
    double overtoneLevel;
    double overtoneDecaySeconds;
};

/// The stick never lands twice on one spot, so the overtones differ from take to take.
std::vector<Mode> headModes(const Head& head, Dice& take)
{
    const double hz = head.hz * take.around(0.004);
    std::vector<Mode> modes{{hz, 1.0, head.decaySeconds * take.around(0.04)}};
    for (const double ratio : std::span(membraneRatios).subspan(1))
        modes.push_back({hz * ratio * take.around(0.003), head.overtoneLevel * take.around(0.35) / ratio,
                         head.overtoneDecaySeconds / std::sqrt(ratio)});
    return modes;
}

/// A band of a cymbal's dense, inharmonic spectrum.
struct Plate {
    int modeCount;
    double lowHz;
    double highHz;
    double centreHz; ///< the loudest region
    double level;    ///< RMS at the start
    double lowDecaySeconds;
    double highDecaySeconds;
};

/// `metal` fixes the frequencies, which belong to the cymbal; `take` decides how this stroke excites them.
std::vector<Mode> plateModes(const Plate& plate, Dice& metal, Dice& take)
{
    std::vector<Mode> modes;
    double power = 0.0;
    for (int i = 0; i < plate.modeCount; ++i) {
        // Puts one mode at a random place in each of modeCount equal slots, which fills the range
        // without large gaps.
        const double position = (i + metal.between(0.0, 1.0)) / plate.modeCount;
        // The curve packs the modes more densely at the low end. Position 0.5 becomes 0.5 * 0.7 =
        // 0.35, so between 2400 and 17000 Hz about half of the modes lie below 7510 Hz.
        const double hz = std::lerp(plate.lowHz, plate.highHz, position * (0.4 + 0.6 * position));
        const double octaves = std::log2(hz / plate.centreHz);
        const double prominence = std::exp(metal.between(-1.2, 1.2));
        const double level = prominence * take.around(0.5) / (1.0 + octaves * octaves);
        // Interpolates by ratio: halfway between 4.6 s and 1.8 s it gives about 2.9 s.
        const double decay = plate.lowDecaySeconds * std::pow(plate.highDecaySeconds / plate.lowDecaySeconds, position);
        modes.push_back({hz, level, decay * metal.around(0.25), take.between(0.0, 2.0 * std::numbers::pi)});
        // A sine's power is half its squared level, and the powers of different frequencies add
        // up. Dividing by the root of the sum therefore makes plate.level the RMS of all modes
        // together.
        power += level * level / 2.0;
    }
    for (Mode& mode : modes)
        mode.level *= plate.level / std::sqrt(power);
    return modes;
}

Sound kick(double force, double rate, Dice& take)
{
    Sound sound(rate, 0.55);
    auto modes = headModes({52.0, 0.36 + 0.1 * force, 0.15 + 0.2 * force, 0.11}, take);
    modes.push_back({64.0, 0.22, 0.3}); // the front head
    sound.addHead(modes, 0.6 + 1.1 * force, 0.016);
    sound.addNoise({90.0, 500.0, 0.2, 0.07}, take);                                            // the shell
    // Squaring the force brings the beater out on hard strokes: its level is 0.125 at force 0.5
    // and 0.35 at 1.
    sound.addNoise({1200.0, 3000.0 + 3500.0 * force, 0.05 + 0.3 * force * force, 0.03}, take); // the beater
    sound.saturate(0.9 + 0.8 * force);
    return sound;
}

Sound snare(double force, double rate, Dice& take)
{
    constexpr double pitchHz = 192.0;
    Sound sound(rate, 0.6);
    auto modes = headModes({pitchHz, 0.2 + 0.05 * force, 0.45 + 0.3 * force, 0.26}, take);
    modes.push_back({338.0, 0.35, 0.14}); // the two heads moving against each other
    sound.addHead(modes, 0.05 + 0.22 * force, 0.014);
    sound.addNoise({500.0, 3500.0 + 5000.0 * force, 0.2 + 0.55 * force * force, 0.035}, take); // the stick
    sound.addNoise({1400.0, 6000.0 + 4000.0 * force, 0.2 + 0.12 * force, 0.26 + 0.12 * force, 0.0015}, take, pitchHz);
    sound.addNoise({350.0, 2200.0, 0.13, 0.2 + 0.1 * force, 0.003}, take); // the wires, heard through the shell
    sound.addNoise({250.0, 5000.0, 0.012, 0.65, 0.02, 0.008}, take);       // the room
    sound.saturate(1.2 + 1.3 * force);
    return sound;
}

Sound tom(double force, double pitchHz, double rate, Dice& take)
{
    // Lower toms ring longer: half of midTomHz gives 2^0.7 = 1.62 times 0.85 s, about 1.38 s. The
    // buffer ends after 1.25 decay times, before the lowest mode has run its full 1.5, and the
    // fade in finish hides the cut.
    const double decaySeconds = 0.85 * std::pow(midTomHz / pitchHz, 0.7);
    Sound sound(rate, 1.25 * decaySeconds);
    auto modes = headModes({pitchHz, decaySeconds, 0.2 + 0.25 * force, 0.36 * decaySeconds}, take);
    modes.push_back({pitchHz * 1.02, 0.2, 0.9 * decaySeconds}); // the bottom head, tuned a little higher
    sound.addHead(modes, 0.04 + 0.18 * force, 0.05);
    sound.addNoise({200.0, 1000.0, 0.16, 0.08}, take);                                        // the shell
    sound.addNoise({900.0, 3000.0 + 4000.0 * force, 0.07 + 0.3 * force * force, 0.03}, take); // the stick
    sound.saturate(0.8 + 0.7 * force);
    return sound;
}

Sound hiHat(double force, double openness, double rate, Dice& metal, Dice& take)
{
    // Fully open rings 15 times as long as closed: at force 1 that is 0.14 s closed, 0.54 s half
    // open and 2.1 s open.
    const double ring = (0.1 + 0.04 * force) * std::pow(15.0, openness);
    // 0 when closed or fully open and 1 at an openness of 0.5, where the noise below is strongest,
    // at 0.75 against 0.45.
    const double looseness = 4.0 * openness * (1.0 - openness);
    Sound sound(rate, 0.08 + ring);
    sound.addModes(plateModes({224, 2400.0, 17000.0, 6000.0 + 3000.0 * force, 0.8, ring, 0.7 * ring}, metal, take),
                   0.0002);
    sound.addModes(plateModes({32, 330.0, 2400.0, 700.0, 0.2, 0.8 * ring, 0.8 * ring}, metal, take), 0.0002);
    sound.addNoise({5000.0, 15000.0, 0.45 + 0.3 * looseness, 0.75 * ring, 0.0005}, take, 70.0 * openness);
    sound.addNoise({2500.0, 12000.0, 1.1, 0.018}, take); // the stick
    return sound;
}

Sound hiHatPedal(double force, double rate, Dice& metal, Dice& take)
{
    Sound sound(rate, 0.16);
    // These two plates have the mode counts and frequency ranges of those in hiHat, in the same
    // order. As `metal` starts from the same seed, the frequencies agree and both functions play
    // one pair of cymbals. Change those numbers in both places.
    sound.addModes(plateModes({224, 2400.0, 17000.0, 4000.0 + 1500.0 * force, 0.8, 0.1, 0.06}, metal, take), 0.001);
    sound.addModes(plateModes({32, 330.0, 2400.0, 700.0, 0.4, 0.08, 0.08}, metal, take), 0.001);
    sound.addNoise({1500.0, 8000.0, 0.6, 0.05, 0.001}, take);
    sound.addNoise({120.0, 500.0, 0.2, 0.05, 0.001}, take); // the air squeezed out
    return sound;
}

Sound ride(double force, double rate, Dice& metal, Dice& take)
{
    // Some modes would ring for longer than these 3 seconds. The buffer cuts them off, and finish
    // fades out the last 0.6 s.
    Sound sound(rate, 3.0);
    sound.addModes(plateModes({64, 2600.0, 13000.0, 4500.0 + 1500.0 * force, 0.55, 1.8, 0.6}, metal, take), 0.0001);
    // Swells more slowly than the layer above and doubles with force, from 0.16 to 0.32, while
    // that one stays at 0.55, so hard strokes bring up the wash.
    sound.addModes(plateModes({320, 290.0, 15000.0, 3200.0, 0.16 + 0.16 * force, 4.6, 1.8}, metal, take), 0.004);
    sound.addModes(plateModes({16, 310.0, 900.0, 420.0, 0.07, 5.0, 4.0}, metal, take), 0.002);
    sound.addNoise({4500.0, 14000.0, 0.05 + 0.08 * force, 1.9, 0.004}, take);
    sound.addNoise({3500.0, 13000.0, 0.9, 0.03}, take); // the tip of the stick
    return sound;
}

Sound crash(double force, double rate, Dice& metal, Dice& take)
{
    Sound sound(rate, 3.0);
    // Stays at 0.6 while the next plate grows from 0.5 to 1.0 with force, which makes hard crashes
    // brighter.
    sound.addModes(plateModes({160, 300.0, 5000.0, 1400.0, 0.6, 3.4, 1.8}, metal, take), 0.0003);
    // The energy climbs from the low modes to the high ones, so the shimmer blooms just after the blow.
    sound.addModes(
        plateModes({384, 2200.0, 17000.0, 4000.0 + 2500.0 * force, 0.5 + 0.5 * force, 3.2, 1.5}, metal, take), 0.012);
    sound.addNoise({3000.0, 9000.0 + 5000.0 * force, 0.25 + 0.45 * force, 1.5 + 0.7 * force, 0.015}, take);
    sound.addNoise({600.0, 9000.0, 1.3, 0.12}, take); // the shoulder of the stick
    return sound;
}

Sound strike(const Stroke& stroke, double rate)
{
    const auto drumNumber = static_cast<std::uint32_t>(stroke.drum);
    const double force = std::clamp(stroke.force, 0.0f, 1.0f);
    // Multiplying by drumCount before adding the drum's number gives two drums different streams
    // even when their strokes have equal seeds.
    Dice metal(0xC1B0u + drumNumber), take(stroke.seed * drumCount + drumNumber);
    switch (stroke.drum) {
    case Drum::Kick: return kick(force, rate, take);
    case Drum::Snare: return snare(force, rate, take);
    case Drum::Tom: return tom(force, stroke.pitchHz, rate, take);
    case Drum::Ride: return ride(force, rate, metal, take);
    case Drum::Crash: return crash(force, rate, metal, take);
    case Drum::HiHat: break;
    }
    return stroke.pedal ? hiHatPedal(force, rate, metal, take)
                        : hiHat(force, std::clamp(stroke.openness, 0.0f, 1.0f), rate, metal, take);
}

} // namespace

float peakOf(float force)
{
    constexpr float loudestPeak = 0.9f;
    // Force is linear in decibels: 1 gives 0.9, and 0 lies forceRangeDb below it. The clamp is
    // needed here as well as in strike, because render passes the stroke's force as it stands.
    return loudestPeak * std::pow(10.0f, (std::clamp(force, 0.0f, 1.0f) - 1.0f) * forceRangeDb / 20.0f);
}

std::vector<float> render(const Stroke& stroke, double sampleRate)
{
    return strike(stroke, sampleRate).finish(peakOf(stroke.force));
}

} // namespace bt6::drums
