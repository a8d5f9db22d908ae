#pragma once

#include "core/CommittedBlock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bt6::reverb {

/// The convolver's clock step in samples, and the length of the part of the impulse that is applied directly.
inline constexpr std::size_t tickSamples = 64;

/// One set in use, one fading in, one waiting and one free to build in.
inline constexpr std::size_t impulseSetCount = 4;

/// Convolves a stereo signal with one stretch of the impulse, in equal partitions by overlap-save.
///
/// A stage with partitions of P samples covers the impulse from sample P on, so its output is ready one period
/// before it is due. Only the newest partition has to wait for the period's end; the others are spread over its ticks.
///
/// `commit` and `build` belong to the building thread, everything else to the audio thread.
class ConvolutionStage {
public:
    ConvolutionStage();
    ~ConvolutionStage();

    /// Covers impulse samples [partitionSamples, impulseEnd). Neither thread may be at work.
    void init(std::size_t partitionSamples, std::size_t impulseEnd);

    /// Secures the memory for an impulse of this length.
    [[nodiscard]] bool commit(std::size_t set, std::size_t impulseLength) noexcept;
    /// Transforms one channel of an impulse into a committed set that the audio thread is not using.
    void build(std::size_t set, std::size_t channel, std::span<const float> impulse) noexcept;

    /// Clears the signal and goes on with `set`.
    void reset(std::size_t set) noexcept;
    /// Goes on with `set` at once.
    void jumpTo(std::size_t set) noexcept;
    /// Crossfades to `set` over the first whole period from now.
    void fadeTo(std::size_t set) noexcept;
    bool isFading() const noexcept { return fade != Fade::None; }
    /// Holds nothing but zeros and will add nothing until it hears a sound.
    bool isAtRest() const noexcept;
    /// At rest: the stage hears `count` samples of silence.
    void passSilence(std::size_t channel, std::size_t count) noexcept { channels[channel].silentInput += count; }

    /// Takes the input at the clock `position` and adds the stage's share to `out`, which is never -0. Must not run
    /// past a tick. `inSilent`: every sample of `in` is +0 or -0.
    void exchange(std::size_t channel, std::uint64_t position, std::span<const float> in, bool inSilent,
                  float* out) noexcept;
    /// To be called whenever the clock reaches a multiple of `tickSamples`.
    void tick(std::uint64_t position) noexcept;

private:
    enum class Fade : std::uint8_t { None, Requested, Running };

    class Transform;

    /// A row of spectra, each stored as its real parts followed by its imaginary parts.
    struct ImpulseSpectra {
        core::CommittedBlock spectra;
        std::size_t partitions = 0;
    };

    struct Accumulator {
        std::vector<float> spectrum;
        bool hasContent = false;
    };

    struct Channel {
        std::array<ImpulseSpectra, impulseSetCount> sets;
        /// The previous period's input, then the current one's.
        std::vector<float> input;
        std::vector<float> output;
        /// The output holds only zeros, which add nothing.
        bool outputSilent = true;
        /// How many of the latest input samples are +0 or -0.
        std::size_t silentInput = 0;
        /// The frequency-domain delay line: the spectra of past periods, one in each slot.
        core::CommittedBlock delayLine;
        std::vector<std::uint8_t> slotSilent;
        /// Slots of the delay line in use that hold a sound.
        std::size_t soundingSlots = 0;
        std::size_t nextPartition = 1;
        Accumulator current;
        Accumulator incoming;
    };

    std::size_t spectrumFloats() const noexcept { return 2 * (period + 1); }
    std::size_t partitionsFor(std::size_t impulseLength) const noexcept;
    std::size_t partitionsInUse(const Channel& channel) const noexcept;
    void growDelayLine() noexcept;
    void accumulate(Channel& channel, std::size_t partition, std::size_t slot) noexcept;
    void accumulateOlder(Channel& channel, std::size_t limit) noexcept;
    void pushInput(Channel& channel) noexcept;
    void renderPeriod(Channel& channel) noexcept;
    void drain(Accumulator& accumulator, std::span<float> out) noexcept;
    void finishPeriod() noexcept;

    std::size_t period = 0;
    std::size_t end = 0;
    std::array<Channel, 2> channels;
    /// No input was taken since the channels' signal buffers were last cleared, so they hold only +0: a silent
    /// period leaves them so.
    bool signalClear = true;
    std::unique_ptr<Transform> audioTransform;
    std::unique_ptr<Transform> loaderTransform;
    std::vector<float> incomingOutput;

    /// The delay line's slots in use, newest first.
    std::vector<std::size_t> slotsByAge;
    std::atomic<std::size_t> committedSlots = 0;

    std::size_t currentSet = 0;
    std::size_t incomingSet = 0;
    Fade fade = Fade::None;
};

} // namespace bt6::reverb
