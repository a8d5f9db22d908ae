/*
 * Renders one synthesized note frame by frame: tone and noise go through drive and filter, and a
 * click is added at the end. `start` copies the patch and works velocity and random variation into
 * the copy, so rendering reads only the note's own settings. `shapeFrame` moves all oscillators,
 * envelopes and generators on by one frame and must run once per frame. `applyLevel` changes no
 * state, which lets two notes that differ only in level share the shaping.
 */
#include "engine/voices/synth/SynthNote.h"

#include "dsp/math/Decibels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float envelopeFloor = 1.0e-6f;
// Keep the generators of one note apart although they share its serial number.
constexpr std::uint64_t clickSeedMask = 0x517cc1b727220a95, humanizeSeedMask = 0x9e3779b97f4a7c15;

/// Uniform in [-1, 1).
float white(dsp::Rng& random) noexcept
{
    // After the shift, 0 gives -1 and 8388608 gives 0.
    return static_cast<float>(random.next() >> 8) * 0x1p-23f - 1.0f;
}

/// Returns the phase and moves it on, keeping it within one cycle.
double advance(double& phase, double cycles) noexcept
{
    const double before = phase;
    phase += cycles;
    // A phase of 0.9 moved by 0.3 is stored as 0.2, while 0.9 is returned. Rounding down also
    // brings negative phases back into range.
    if (phase >= 1.0 || phase < 0.0)
        phase -= std::floor(phase);
    return before;
}

/// Returns a falling envelope's value and moves it on.
float decay(float& envelope, float coeff) noexcept
{
    return std::exchange(envelope, dsp::flushDenormal(envelope * coeff));
}

} // namespace

void SynthEnvelope::set(float sampleRate, float attackMs, float decayTimeConstantMs) noexcept
{
    // 2 ms at 48000 Hz are 96 frames. At least one frame keeps `next` from dividing by zero and
    // makes it set `value` before the decay uses it.
    attackFrames = std::max(1, static_cast<int>(std::lround(attackMs * 0.001 * sampleRate)));
    decayCoeff = decayCoeffFor(decayTimeConstantMs, sampleRate);
    count = 0;
    active = true;
}

float SynthEnvelope::next() noexcept
{
    if (!active)
        return 0.0f;
    // Rises in equal steps from 1/96 to exactly 1 for an attack of 96 frames, then falls by a
    // constant factor.
    if (count < attackFrames)
        return value = static_cast<float>(++count) / static_cast<float>(attackFrames);
    value *= decayCoeff;
    // The note ends here, since a pure exponential would never reach zero.
    active = value >= envelopeFloor;
    return active ? value : 0.0f;
}

void SynthNote::start(const SynthPatch& sound, float velocity, std::uint64_t seed, std::uint32_t noteSerial) noexcept
{
    *this = {};
    patch = sound;
    number = noteSerial;

    const std::uint64_t serial = noteSerial;
    // Serial 5 takes streams 21 and 23, serial 6 takes 25 and 27, so no two notes or channels
    // share one.
    channels[0] = {dsp::Rng::pcg(seed, 4 * serial + 1), {patch.noiseFilter}};
    channels[1] = {dsp::Rng::pcg(seed, 4 * serial + 3), {patch.noiseFilter}};
    clickNoise = dsp::Rng::pcg(seed ^ clickSeedMask, 2 * serial + 1);

    applyVelocity(velocity);
    if (patch.humanize > 0.0f)
        humanize(dsp::Rng::pcg(seed ^ humanizeSeedMask, 2 * serial + 1));
    if (patch.inverted)
        patch.level = -patch.level;

    // The envelopes come last, because velocity and variation have already scaled the decay by
    // now.
    ampEnv.set(patch.rate, patch.attackMs, patch.decayTc);
    if (patch.noiseDecayTc > 0.0f)
        noiseEnv.set(patch.rate, patch.attackMs, patch.noiseDecayTc);
}

void SynthNote::applyVelocity(float velocity) noexcept
{
    constexpr float shortestDecayShare = 0.05f;
    patch.level *= velocityPower(velocity, patch.velToLevel);
    // Full velocity leaves the cutoff alone; lower ones pull it down in proportion, on a
    // logarithmic scale.
    patch.logCutoff -= (1.0f - velocity) * patch.velToCutoff * twoOctavesLog;
    patch.pitchEnvSt *= velocityPower(velocity, patch.velToPitchEnv);
    // A decay of 200 stays between 10 and 800.
    patch.decayTc *= std::clamp(velocityPower(velocity, patch.velToDecay), shortestDecayShare, 4.0f);
}

void SynthNote::humanize(dsp::Rng random) noexcept
{
    // At most half a semitone, 3 dB and a quarter of the decay.
    patch.freqHz *= std::exp2(white(random) * patch.humanize / 24.0f);
    // The draws come in a fixed order from one generator, so moving these lines would change how
    // every varied note sounds.
    patch.level *= dsp::dbToGain(white(random) * patch.humanize * 3.0f);
    patch.decayTc *= std::exp2(white(random) * patch.humanize * 0.32f);
}

void SynthNote::render(std::span<float> left, std::span<float> right) noexcept
{
    // Adds to what the buffers hold and leaves the rest untouched once the note is over.
    for (std::size_t i = 0; i < left.size() && isActive(); ++i, ++age) {
        const Frame frame = renderFrame();
        left[i] += frame[0];
        right[i] += frame[1];
    }
}

void SynthNote::renderWithTwin(SynthNote& twin, std::span<float> left, std::span<float> right,
                               std::span<float> twinLeft, std::span<float> twinRight) noexcept
{
    if (left.size() != twinLeft.size() || !differsOnlyInLevel(twin)) {
        render(left, right);
        twin.render(twinLeft, twinRight);
        return;
    }
    // Kept aside, because the assignment after the loop overwrites the twin with this note's
    // state.
    const float twinLevel = twin.patch.level;
    for (std::size_t i = 0; i < left.size() && isActive(); ++i, ++age) {
        const Shaped shaped = shapeFrame();
        const Frame frame = applyLevel(shaped, patch.level), twinFrame = applyLevel(shaped, twinLevel);
        left[i] += frame[0];
        right[i] += frame[1];
        twinLeft[i] += twinFrame[0];
        twinRight[i] += twinFrame[1];
    }
    // The twin was never stepped itself. Copying the state puts it where its own rendering would
    // have, so the pair can be shared again in the next block.
    twin = *this;
    twin.patch.level = twinLevel;
}

bool SynthNote::differsOnlyInLevel(const SynthNote& other) const noexcept
{
    // Compares the whole state, with generators, phases and age, since any other difference would
    // make the two drift apart.
    SynthNote leveled = other;
    leveled.patch.level = patch.level;
    return leveled == *this;
}

SynthNote::Frame SynthNote::renderFrame() noexcept
{
    return applyLevel(shapeFrame(), patch.level);
}

SynthNote::Shaped SynthNote::shapeFrame() noexcept
{
    // With a decay of its own the noise is shaped ahead of the drive, and so then is the tone.
    const bool shapedAtSource = patch.noiseDecayTc > 0.0f;
    Shaped shaped;
    shaped.envelope = ampEnv.next();
    // Shaped ahead of the drive, a fading tone also distorts less. Otherwise the drive sees a
    // steady tone and `applyLevel` applies the envelope after the filter.
    const float tone = nextOscillator(nextFrequency()) * patch.oscLevel * (shapedAtSource ? shaped.envelope : 1.0f);
    const float noiseGain = shapedAtSource ? noiseEnv.next() : 1.0f;

    const dsp::SvfCoeffs tuning = nextFilterTuning();
    shaped.clicking = age < patch.clickFrames;
    if (shaped.clicking)
        shaped.click = nextClick();
    // Fades in along a half cosine: 0 at the first frame, 0.5 halfway. The click is ducked as
    // well.
    if (age < patch.duckFrames)
        shaped.duck = 0.5f - 0.5f * std::cos(pi * static_cast<float>(age) / static_cast<float>(patch.duckFrames));

    const Frame noise = nextNoise();
    for (std::size_t c = 0; c < noise.size(); ++c) {
        const float driven = drive(noiseGain * noise[c] + tone, channels[c].driveMemory);
        shaped.filtered[c] = filter(driven, channels[c], tuning);
    }
    return shaped;
}

SynthNote::Frame SynthNote::applyLevel(const Shaped& shaped, float level) const noexcept
{
    // With noise shaped at the source, the envelope is already in the signal and must not be
    // applied twice.
    const float outputGain = patch.noiseDecayTc > 0.0f ? level : shaped.envelope * level;
    const float click = shaped.clicking ? shaped.click * level : 0.0f;
    Frame frame;
    for (std::size_t c = 0; c < frame.size(); ++c)
        frame[c] = (outputGain * shaped.filtered[c] + click) * shaped.duck;
    return frame;
}

float SynthNote::nextFrequency() noexcept
{
    const float freqHz = (decay(dropEnv, patch.dropCoeff) * patch.dropAmount + 1.0f) * patch.freqHz;
    if (patch.pitchEnvSt == 0.0f)
        return freqHz;
    // The depth is in semitones: 12 with the envelope at 1 doubles the frequency.
    return freqHz * std::exp2(patch.pitchEnvSt * decay(pitchEnv, patch.pitchEnvCoeff) / 12.0f);
}

float SynthNote::nextOscillator(float freqHz) noexcept
{
    const double cycles = static_cast<double>(freqHz) / patch.rate;
    float value = 0.0f;
    if (patch.table != nullptr) {
        value = readWave(*patch.table, advance(phase, cycles));
    } else {
        // Without a wave table the tone is the average of several square waves, each with its own
        // phase and ratio.
        for (std::size_t i = 0; i < clusterRatios.size(); ++i)
            value += squareWave(advance(clusterPhases[i], cycles * clusterRatios[i]));
        value /= static_cast<float>(clusterRatios.size());
    }
    if (patch.osc2Level == 0.0f)
        return value;

    const double secondPhase = advance(osc2Phase, cycles * patch.osc2Ratio);
    const float second = patch.table != nullptr ? readWave(*patch.table, secondPhase) : squareWave(secondPhase);
    return (patch.osc2Level * second + value) * patch.oscNorm;
}

SynthNote::Frame SynthNote::nextNoise() noexcept
{
    if (patch.noiseLevel == 0.0f)
        return {};
    const float left = channels[0].noiseFilter.tick(white(channels[0].noise)) * patch.noiseLevel;
    const float right = channels[1].noiseFilter.tick(white(channels[1].noise)) * patch.noiseLevel;
    if (patch.noiseWidth == 1.0f)
        return {left, right};
    // With a width of 0.5, 0.6 on the left and 0.2 on the right become 0.5 and 0.3. The middle
    // stays the same, and a width of 0 gives mono.
    const float mid = (left + right) * 0.5f, side = (left - right) * 0.5f * patch.noiseWidth;
    return {mid + side, mid - side};
}

dsp::SvfCoeffs SynthNote::nextFilterTuning() noexcept
{
    // Moves evenly in pitch rather than in Hz: as the envelope falls from 1 to 0, the logarithm
    // goes from `logCutoff` to `logCutoff + sweepLog`.
    const float cutoffHz = std::exp((1.0f - decay(sweepEnv, patch.sweepCoeff)) * patch.sweepLog + patch.logCutoff);
    // The tangent grows without bound towards half the sample rate, hence the limit before it.
    return {std::tan(patch.limitCutoff(cutoffHz) * pi / patch.rate), patch.damping};
}

float SynthNote::drive(float x, float& memory) const noexcept
{
    if (!patch.driveOn)
        return x;
    // Saturating the midpoint to the previous frame as well takes the edge off the aliasing.
    const float midpoint = (x + std::exchange(memory, x)) * 0.5f;
    return (std::tanh(patch.driveGain * midpoint) + std::tanh(patch.driveGain * x)) * 0.5f * patch.driveNorm;
}

float SynthNote::filter(float x, Channel& channel, const dsp::SvfCoeffs& tuning) const noexcept
{
    // The sections run in series, each feeding the same kind of output to the next, which steepens
    // the slope.
    for (dsp::SvfSection& section : channel.filters) {
        const auto [low, band, high] = section.tick(x, tuning);
        x = patch.filterMode == SynthFilterMode::LowPass    ? low
            : patch.filterMode == SynthFilterMode::BandPass ? band
                                                            : high;
    }
    return x;
}

float SynthNote::nextClick() noexcept
{
    // Starts with a full impulse, so the attack is the same for every note, and goes on with
    // quieter noise.
    const float raw = age == 0 ? 1.0f : 0.6f * white(clickNoise);
    clickLows += (raw - clickLows) * patch.clickLowPass;
    // A tone of 0 leaves the click as it is, 1 subtracts the lows and keeps the highs, and -1
    // leaves only the lows.
    const float toned = raw - (patch.clickTone < 0.0f ? clickLows - raw : clickLows) * patch.clickTone;
    return decay(clickEnv, patch.clickCoeff) * toned * patch.click * 0.9f;
}

} // namespace bt6::engine
