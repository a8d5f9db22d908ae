/*
 * Predicts the phases and magnitudes of output spectra whose time and pitch are changed, one block
 * at a time. A block first maps output bands to input bands by the summed energy of its channels,
 * then guesses each phase from the block before, and finally settles the bands from the lowest up
 * by their neighbours. In each band only the strongest channel is predicted that way, and the
 * others follow it. Spectra carry over from block to block, so `configure` must precede `process`,
 * and each channel needs the same number of bands.
 */
#include "dsp/stretch/PhaseVocoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::dsp {
namespace {

// Keeps divisions by an energy finite in silence.
constexpr float noiseFloor = 1.0e-15f;
constexpr float largestCleanStretch = 2.0f;

/// Interpolates linearly; outside the spectrum lies silence.
template <class Value>
[[gnu::always_inline]] inline Value readAt(const std::vector<Value>& bands, float position) noexcept
{
    // The cast rounds towards zero, so a negative fraction needs one less: -0.25 lies between
    // bands -1 and 0, with weight 0.75 on band 0.
    const auto truncated = static_cast<std::ptrdiff_t>(position);
    const std::ptrdiff_t below = truncated - (position < static_cast<float>(truncated) ? 1 : 0);
    // A negative band becomes a huge unsigned number, so one comparison covers both ends.
    const auto at = [&](std::ptrdiff_t band) {
        return static_cast<std::size_t>(band) < bands.size() ? bands[static_cast<std::size_t>(band)] : Value{};
    };
    const Value low = at(below);
    return low + (at(below + 1) - low) * (position - static_cast<float>(below));
}

/// Gives a band the direction of `phase` and its predicted energy; without a direction it takes the input's.
void setOutput(ChannelSpectra& channel, std::size_t band, Complex phase) noexcept
{
    // Only the direction of `phase` survives; its length is divided out. The added floor keeps the
    // divisor above zero when the input is silent too.
    float norm = phase.norm();
    if (norm <= noiseFloor) {
        phase = channel.predictedInput[band];
        norm = phase.norm() + noiseFloor;
    }
    channel.output[band] = phase * std::sqrt(channel.predictedEnergy[band] / norm);
}

std::size_t strongestAt(std::span<ChannelSpectra* const> channels, std::size_t band) noexcept
{
    // A tie goes to the lower index, so equal channels keep the same reference.
    std::size_t strongest = 0;
    for (std::size_t i = 1; i < channels.size(); ++i)
        if (channels[i]->predictedEnergy[band] > channels[strongest]->predictedEnergy[band])
            strongest = i;
    return strongest;
}

/// Keeps the phase difference that the channel has from the reference in the input.
void lockTo(const ChannelSpectra& reference, ChannelSpectra& channel, std::size_t band, bool otherMember) noexcept
{
    // The general case turns this channel as far as the output turned the reference: input at 30
    // degrees, output at 50, and a channel at 40 comes out at 60.
    const Complex own = channel.predictedInput[band], leading = reference.predictedInput[band];
    // Layers that carry the same audio, or its inverse, stay equal to the last bit, so they still cancel.
    const bool twin = otherMember && channel.predictedEnergy[band] == reference.predictedEnergy[band];
    if (twin && own == leading)
        channel.output[band] = reference.output[band];
    else if (twin && own == -leading)
        channel.output[band] = -reference.output[band];
    else
        setOutput(channel, band, reference.output[band] * leading.conj() * own);
}

} // namespace

void ChannelSpectra::resize(std::size_t bands)
{
    for (auto* spectrum : {&input, &prevInput, &output, &predictedInput})
        spectrum->assign(bands, {});
    inputEnergy.assign(bands, 0.0f);
    predictedEnergy.assign(bands, 0.0f);
}

void ChannelSpectra::clear() noexcept
{
    // The other fields may keep old values: `process` rewrites them before use, except that the
    // old `predictedEnergy` scales an output which is zero by then.
    for (auto* spectrum : {&input, &prevInput, &output})
        std::ranges::fill(*spectrum, Complex{});
}

void PhaseVocoder::configure(std::size_t fftSamples, std::size_t intervalSamples)
{
    const std::size_t bands = fftSamples / 2;
    // In one interval band b's centre frequency turns by 2 pi (b + 0.5) H / N: the first band's turn, then one step
    // of 2 pi H / N for each band above it, multiplied up in single precision.
    const auto size = static_cast<float>(fftSamples);
    const auto turnOver = [&](float cyclesPerSample) {
        const float angle = 2.0f * std::numbers::pi_v<float> * cyclesPerSample * static_cast<float>(intervalSamples);
        return Complex{std::cos(angle), std::sin(angle)};
    };
    const Complex step = turnOver(1.5f / size - 0.5f / size);
    rotations.resize(bands);
    for (Complex rotation = turnOver(0.5f / size); Complex & band : rotations) {
        band = rotation;
        rotation = rotation * step;
    }
    energy.resize(bands);
    map.resize(bands);
    // Also the number of intervals in a transform: 1024 samples every 256 give 4, and `longStep`
    // is 4 bands.
    smoothingBins = static_cast<float>(fftSamples) / static_cast<float>(intervalSamples);
    longStep = static_cast<std::size_t>(std::lround(smoothingBins));
}

void PhaseVocoder::process(std::span<ChannelSpectra* const> channels, const Block& block) noexcept
{
    // Comes first because `predictFromPast` reads the map and the input energies set here.
    updateMap(channels, block.freqMultiplier);
    for (ChannelSpectra* channel : channels) {
        // Turns `prevInput` in place, so it may happen only once for each stored spectrum; the
        // copy at the end renews it under the same condition.
        if (block.newSpectrum)
            rotate(*channel);
        predictFromPast(*channel);
    }

    // Upwards, so that a band sees the final phases below it and the preliminary ones above.
    const float timeFactor = std::max(block.timeFactor, 1.0f / largestCleanStretch);
    for (std::size_t band = 0; band < energy.size(); ++band) {
        // Needs at least one channel. The reference is settled before the others lock to it;
        // neighbouring indices 0 and 1, 2 and 3 form pairs, and the exact copy applies only across
        // pairs.
        const std::size_t strongest = strongestAt(channels, band);
        ChannelSpectra& reference = *channels[strongest];
        setOutput(reference, band, predictFromNeighbours(reference, band, timeFactor));
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (i != strongest)
                lockTo(reference, *channels[i], band, i / 2 != strongest / 2);
    }

    if (block.newSpectrum)
        for (ChannelSpectra* channel : channels)
            std::ranges::copy(channel->input, channel->prevInput.begin());
}

void PhaseVocoder::rotate(ChannelSpectra& channel) const noexcept
{
    // With an identity map the two turns cancel in `predictFromPast`. With a shifted one, the
    // output advances at its own band's rate, while the input's deviation is measured at the band
    // it is read from.
    for (std::size_t band = 0; band < rotations.size(); ++band) {
        channel.output[band] = channel.output[band] * rotations[band];
        channel.prevInput[band] = channel.prevInput[band] * rotations[band];
    }
}

void PhaseVocoder::updateMap(std::span<ChannelSpectra* const> channels, float freqMultiplier) noexcept
{
    std::ranges::fill(energy, 0.0f);
    // Summing over the channels gives them one common map, so a peak moves alike in each.
    for (ChannelSpectra* channel : channels)
        for (std::size_t band = 0; band < energy.size(); ++band)
            energy[band] += channel->inputEnergy[band] = channel->input[band].norm();

    if (freqMultiplier == 1.0f)
        map.makeIdentity();
    else
        map.followPeaks(energy, smoothingBins, freqMultiplier);
}

void PhaseVocoder::predictFromPast(ChannelSpectra& channel) const noexcept
{
    for (std::size_t band = 0; band < energy.size(); ++band) {
        const auto [inputBin, freqGrad] = map[band];
        // Where the map is stretched, several input bands feed one output band and the energy
        // grows with the slope; where it runs backwards, the band gets none.
        const float newEnergy = readAt(channel.inputEnergy, inputBin) * std::max(freqGrad, 0.0f);
        const Complex input = readAt(channel.input, inputBin);
        const Complex advance = readAt(channel.prevInput, inputBin).conj() * input;
        // Reads the previous block's energy, so it must stand before the update below. The length
        // this leaves is not final: it weighs the band when lower bands consult it.
        const float scale = 1.0f / (std::max(channel.predictedEnergy[band], newEnergy) + noiseFloor);
        channel.output[band] = channel.output[band] * advance * scale;
        channel.predictedInput[band] = input;
        channel.predictedEnergy[band] = newEnergy;
    }
}

// Adds up to four guesses, from the bands one step and `longStep` away on both sides. Longer
// phasors count for more, and guesses that cancel leave `setOutput` to use the input's phase.
Complex PhaseVocoder::predictFromNeighbours(const ChannelSpectra& channel, std::size_t band, float timeFactor) noexcept
{
    // How the input's phase turns from `distance` bands below an output band up to it, scaled in time.
    const auto twistUpTo = [&](std::size_t upper, std::size_t distance, float timeStep) {
        // With an identity map, 4 bands below band 20 at a time step of 1.5 means reading input
        // band 20 - 6 = 14.
        const float lowerBin = map[upper].inputBin - static_cast<float>(distance) * timeStep;
        return readAt(channel.input, lowerBin).conj() * channel.predictedInput[upper];
    };

    Complex phase;
    if (band > 0) {
        const float timeStep = drawTimeStep(timeFactor);
        phase = channel.output[band - 1] * twistUpTo(band, 1, timeStep);
        if (band >= longStep)
            phase = phase + channel.output[band - longStep] * twistUpTo(band, longStep, timeStep);
    }
    if (band + 1 < energy.size()) {
        const float timeStep = drawTimeStep(timeFactor);
        // The twist leads up to the higher band, so the conjugate leads back down to this one.
        phase = phase + channel.output[band + 1] * twistUpTo(band + 1, 1, timeStep).conj();
        if (band + longStep < energy.size())
            phase = phase + channel.output[band + longStep] * twistUpTo(band + longStep, longStep, timeStep).conj();
    }
    return phase;
}

float PhaseVocoder::drawTimeStep(float timeFactor) noexcept
{
    if (timeFactor <= largestCleanStretch)
        return timeFactor;
    // The range is centred on 2 whatever the factor: 3 draws from 1 to 3. Long stretches thus vary
    // the step from draw to draw rather than repeat one large step.
    const float lowest = 2.0f * largestCleanStretch - timeFactor;
    return lowest + static_cast<float>(random()) * 0x1p-32f * (timeFactor - lowest);
}

} // namespace bt6::dsp
