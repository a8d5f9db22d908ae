#pragma once

#include "core/FixedList.h"
#include "models/onset/MelFrontEnd.h"
#include "models/onset/OnsetFrame.h"
#include "models/onset/OnsetLayers.h"

namespace bt6::kitsense {

/// Runs an onset network over eight mono streams at 44.1 kHz, and picks the hits of each stem; a cymbal stroke that
/// lifts both cymbal stems is one hit, and so is a tom stroke that the network also takes for a kick.
///
/// One thread at a time. Only construction allocates: assigning one runner to another of the same network does not,
/// which is how a stream goes back to its primed state.
class OnsetNetRunner {
public:
    /// 45 ms, which allows one frame of look-ahead.
    static constexpr std::int64_t latencyBudget = 1985;
    using Hits = core::FixedList<OnsetHit, 64>;

    class FrameListener {
    public:
        virtual void onFrame(const OnsetFrame& frame) noexcept = 0;

    protected:
        ~FrameListener() = default;
    };

    /// Throws a model error for a network that cannot run as a stream within the budget. It outlives the runner.
    OnsetNetRunner(const OnsetNet& network, const StemValues& stemThresholds);

    /// From a hit to the moment when it is reported.
    std::int64_t latencySamples() const noexcept { return latency; }

    /// Lets the network settle on 0.2 s of silence.
    void prime() noexcept;

    /// Any number of samples of each plane. The listener hears every frame that they complete.
    void push(const float* const planes[planeCount], int count, FrameListener* listener = nullptr) noexcept;

    /// The hits since `clearHits`, and whether there were more than fit.
    const Hits& hits() const noexcept { return found; }
    bool hitOverflow() const noexcept { return overflowed; }
    void clearHits() noexcept;

private:
    struct RecurrentLayer {
        OnsetDense fromInput;
        OnsetDense fromHidden;
        std::vector<float> hidden;
    };

    void analyseHop() noexcept;
    void runHop(FrameListener* listener) noexcept;
    OnsetFrame runRecurrent(std::span<const float> convOutput) noexcept;
    void pickPeaks(const OnsetFrame& current) noexcept;
    void keepOneCymbal(std::array<bool, stemCount>& peaks) const noexcept;
    bool kickIsTomsLowEnd(bool tomPeak, const OnsetFrame& current) const noexcept;

    const OnsetNet* net;
    std::int64_t latency;
    StemValues thresholds;

    std::array<std::vector<float>, planeCount> rings;
    std::int64_t samplesPushed = 0;
    std::int64_t nextHop = 0;
    MelFrontEnd frontEnd;
    std::array<float, MelFrontEnd::frameSize> frame{};
    std::array<float, planeCount * melBandCount> features{};
    /// Of the last frames analysed, each stem's energy over the frame.
    std::array<StemValues, 16> stemEnergies{};

    std::vector<OnsetConv> convLayers;
    OnsetDense projection;
    std::vector<RecurrentLayer> recurrentLayers;
    OnsetDense onsetHead, velocityHead, hatHead, offsetHead;
    std::vector<float> projected, gateInput, gateHidden;
    std::int64_t framesRun = 0;

    OnsetFrame previous;
    StemValues beforePrevious{};
    std::array<std::int64_t, stemCount> lastHitFrame{};
    Hits found;
    bool overflowed = false;
};

} // namespace bt6::kitsense
