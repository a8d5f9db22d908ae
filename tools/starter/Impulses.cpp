#include "starter/Impulses.h"

#include "drums/Sound.h"
#include "dsp/math/Levels.h"
#include "dsp/reverb/ConvolutionReverb.h"

#include <cmath>

namespace bt6::starter {
namespace {

using drums::Dice;
using drums::Sound;

/// Scales a response so that, through the reverb, noise comes out at `gain` times its level.
std::vector<float> withGain(Sound sound, double gain)
{
    std::vector<float> response = std::move(sound).finish(1.0f);
    const double scale = gain / (reverb::ConvolutionReverb::impulseGain * std::sqrt(dsp::sumOfSquares(response)));
    for (float& value : response)
        value *= static_cast<float>(scale);
    return response;
}

struct Space {
    const char* name;
    double lowDecaySeconds;
    double midDecaySeconds;
    double highDecaySeconds;
    double lowCutHz;
    double brightnessHz;   ///< where the tail's spectrum begins to fall
    double onsetSeconds;   ///< of the first reflection
    double buildUpSeconds; ///< until the echoes have merged into the tail
    int reflections;       ///< none in a plate, which is dense at once
};

constexpr Space spaces[]{
    {"Drum Ambience", 0.30, 0.32, 0.22, 120.0, 7000.0, 0.003, 0.006, 14},
    {"Drum Room", 0.70, 0.65, 0.35, 55.0, 4000.0, 0.006, 0.015, 18},
    {"Snare Plate", 1.30, 1.60, 1.10, 180.0, 9000.0, 0.000, 0.002, 0},
    {"Alive Hall", 2.00, 2.10, 1.30, 70.0, 5500.0, 0.014, 0.035, 22},
    {"Ambient Hall", 3.80, 3.30, 1.40, 60.0, 2500.0, 0.022, 0.080, 8},
};

/// Discrete early reflections, then octave bands of noise that each die away at their own rate.
std::vector<float> renderSpace(const Space& space, std::uint32_t seed)
{
    constexpr double lowHz = 125.0, midHz = 1000.0, highHz = 10000.0, topHz = 20000.0;
    Dice dice(seed);
    Sound sound(impulseRate, 1.15 * std::max(space.lowDecaySeconds, space.midDecaySeconds));

    for (double bottom = space.lowCutHz; bottom < topHz / 1.4; bottom *= 2.0) {
        const double top = std::min(2.0 * bottom, topHz), hz = std::sqrt(bottom * top);
        const auto [edgeHz, edgeDecay] =
            hz < midHz ? std::pair(lowHz, space.lowDecaySeconds) : std::pair(highHz, space.highDecaySeconds);
        const double decay =
            std::lerp(space.midDecaySeconds, edgeDecay, std::min(1.0, std::log(hz / midHz) / std::log(edgeHz / midHz)));
        const double level = std::sqrt((top - bottom) / midHz) / std::hypot(1.0, hz / space.brightnessHz);
        sound.addNoise({bottom, top, level, decay, space.buildUpSeconds, space.onsetSeconds}, dice);
    }

    for (int i = 0; i < space.reflections; ++i) {
        const double lateness = (i + dice.between(0.0, 1.0)) / space.reflections;
        sound.addNoise({2.0 * space.lowCutHz, space.brightnessHz, 22.0 * (1.0 - 0.7 * lateness), 0.0015, 0.00002,
                        space.onsetSeconds + 3.0 * space.buildUpSeconds * lateness},
                       dice);
    }
    return withGain(std::move(sound), 0.5);
}

struct Body {
    double lowestHz;
    double stretch; ///< mode n lies at lowestHz * n^stretch
    int modeCount;
    double decaySeconds;
    double rattle; ///< the level of the noise that rings along
};

constexpr Body bodies[]{
    {150.0, 0.75, 40, 0.16, 0.0}, // wood
    {290.0, 1.15, 28, 0.45, 0.0}, // steel
    {98.0, 1.0, 36, 0.25, 0.0},   // tube
    {185.0, 0.8, 16, 0.10, 1.2},  // snare wires
};

/// `seed` moves the modes a little, as another microphone position would.
std::vector<float> renderBody(const Body& body, std::uint32_t seed)
{
    Dice dice(seed);
    std::vector<drums::Mode> modes;
    for (int n = 1; n <= body.modeCount; ++n)
        modes.push_back({body.lowestHz * std::pow(n, body.stretch) * dice.around(n == 1 ? 0.0 : 0.004),
                         0.25 * dice.around(0.4), body.decaySeconds / std::pow(n, 0.3)});

    Sound sound(impulseRate, 0.1 + 1.2 * body.decaySeconds + 0.15 * body.rattle);
    sound.addModes(modes, 0.0001);
    Dice click(0);
    sound.addNoise({40.0, 16000.0, 60.0, 0.0004, 0.00001}, click); // keeps the attack, the same on both sides
    sound.addNoise({1500.0, 9000.0, body.rattle, 0.25, 0.002}, dice, body.lowestHz);
    return withGain(std::move(sound), 0.45);
}

} // namespace

std::vector<NamedImpulse> makeReverbs()
{
    std::vector<NamedImpulse> reverbs;
    for (std::uint32_t seed = 0; const Space& space : spaces)
        reverbs.push_back({space.name, {renderSpace(space, ++seed), renderSpace(space, ++seed)}});
    return reverbs;
}

reverb::MorphBank makeMorphBank()
{
    reverb::MorphBank bank{impulseRate, {}};
    for (const Body& body : bodies)
        bank.items.push_back({renderBody(body, 1), renderBody(body, 2)});
    return bank;
}

} // namespace bt6::starter
