#pragma once

#include "dsp/stretch/SpectralStretch.h"

namespace bt6::dsp {

struct StretchConfig {
    double sampleRate = 44100.0;
    /// The most output samples that are asked for at a time.
    int maxBlockSamples = 4096;
    double blockSeconds = 0.12;
    double intervalSeconds = 0.03;
};

/// A stretcher with the buffers through which a sample voice feeds and reads it. Audio thread, once constructed.
class StretchSlot {
public:
    using Pair = std::array<std::vector<float>, 2>;

    /// What the voice wants of the present block.
    struct Request {
        /// `inputs` begin with `preRollLength` samples that have yet to be pre-rolled.
        bool seekPending = false;
        int inputStart = 0;
        int inputCount = 0;
        int outputCount = 0;
    };

    explicit StretchSlot(const StretchConfig& config);

    /// Readies the slot for a new voice. `speed` is in input samples for each output sample.
    void start(double pitchRatio, double speed, std::uint32_t seed) noexcept;

    /// How many input samples the voice hands over ahead of its first output.
    int preRollLength() const noexcept;

    /// Serves the first slot's `request` for up to eight slots together, from their `inputs` into their `outputs`.
    /// A request that reaches outside the buffers is cut to them.
    static void processGroup(std::span<StretchSlot* const> slots) noexcept;

    Request request;
    Pair inputs;
    Pair outputs;
    /// As long as `outputs`, for the voice's own use.
    Pair scratch;

private:
    SpectralStretch stretch;
    int inputCapacity = 0;
    double rate = 1.0;
};

/// The stretch slots of a bank of voices. Only `rebuild` allocates.
class StretchSlotPool {
public:
    /// Every slot handed out before is gone.
    void rebuild(std::size_t count, const StretchConfig& config);

    /// Null when none is free.
    StretchSlot* take() noexcept;
    void giveBack(StretchSlot& slot) noexcept { freeSlots.push_back(&slot); }
    std::size_t freeCount() const noexcept { return freeSlots.size(); }

private:
    std::vector<StretchSlot> slots;
    std::vector<StretchSlot*> freeSlots;
};

} // namespace bt6::dsp
