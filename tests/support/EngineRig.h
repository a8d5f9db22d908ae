#pragma once

#include "drums/Sets.h"
#include "engine/DrumEngine.h"
#include "engine/params/ParamCompiler.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <stdexcept>

namespace bt6::test {

/// A prepared drum engine with its parameters and a transport, played as a processor would play it.
class EngineRig {
public:
    /// One played hit, at its frame of the output.
    struct Played : engine::HitReport {
        std::int64_t frame = 0;
    };

    explicit EngineRig(int sampleRate = 44100, int framesPerBlock = 256, bool offline = true)
        : rate(sampleRate), blockSize(framesPerBlock)
    {
        for (std::size_t row = 0; row < values.size(); ++row)
            values[row] = params::kParamSpecs[row].defaultValue;
        compiler->bind([this](std::string_view id) { return &valueOf(id); });
        engine->setAudioLockHook({[this] { audioLock.lock(); }, [this] { audioLock.unlock(); }});
        engine->prepare({.sampleRate = static_cast<float>(rate), .blockSize = blockSize, .offline = offline});
        compiler->prepare(*engine);
        left.resize(static_cast<std::size_t>(blockSize));
        right = left;
    }

    void set(std::string_view id, float value) { valueOf(id) = value; }

    engine::InstrumentPtr instrumentOf(const std::vector<Signal>& samples) const
    {
        return drums::makeInstrument(drums::makeSetOf(samples, rate), rate);
    }

    /// Gives the selected lane a set of one sample.
    void load(const Signal& sample) { engine->exchangeLaneInstrument(lane, instrumentOf({sample})); }

    void goLive()
    {
        engine->laneBank().mode = params::InputMode::Live;
        engine->prepareAll(engine::liveLookaheadForRate(static_cast<float>(rate)), true);
    }

    /// One block. Returns the left channel, which is valid until the next.
    std::span<const float> renderBlock(const engine::LaneInputSet& inputs)
    {
        const std::lock_guard lock(audioLock);
        const engine::StereoSpan out(left.data(), right.data(), inputs.frames);
        const auto callsBefore = allocatorCalls;
        compiler->publishChanges();
        engine->renderBlock(inputs, transport, out);
        allocations += allocatorCalls - callsBefore;

        transport.position += inputs.frames;
        if (transport.hasLoop() && transport.position >= transport.loopEnd)
            transport.position -= transport.loopEnd - transport.loopStart;
        return out.left;
    }

    /// One block of a mono signal into the selected lane.
    std::span<const float> renderBlock(std::span<const float> mono)
    {
        return renderBlock(engine::LaneInputSet::forSingleLane({mono, mono}, lane));
    }

    /// Plays a whole signal, and lists its hits in `played`. `beforeBlock` is told each block's first frame.
    Signal render(std::span<const float> input, const std::function<void(std::int64_t)>& beforeBlock = {})
    {
        Signal output;
        played.clear();
        for (std::size_t done = 0; done < input.size(); done = output.size()) {
            if (beforeBlock)
                beforeBlock(std::ssize(output));
            const auto block = renderBlock(input.subspan(done, std::min(left.size(), input.size() - done)));
            for (const auto& report : engine->hitReports())
                played.push_back({report, std::ssize(output) + report.offset});
            output.insert(output.end(), block.begin(), block.end());
        }
        return output;
    }

    /// What the output would be if the replacement were the input itself.
    Signal delayedByLatency(std::span<const float> input) const
    {
        return delayed(input, static_cast<std::size_t>(engine->latency()));
    }

    const int rate;
    const int blockSize;
    int lane = core::Lane::Snare;
    engine::TransportSnapshot transport{.playing = true, .positionValid = true};
    std::vector<Played> played;
    std::size_t allocations = 0; ///< made inside the engine's render

private:
    std::atomic<float>& valueOf(std::string_view id)
    {
        const int row = params::indexOfParam(id);
        if (row < 0)
            throw std::invalid_argument(std::string(id));
        return values[static_cast<std::size_t>(row)];
    }

    std::vector<std::atomic<float>> values = std::vector<std::atomic<float>>(params::kParamSpecs.size());
    std::recursive_mutex audioLock;
    Signal left, right;

public:
    const std::unique_ptr<engine::DrumEngine> engine = std::make_unique<engine::DrumEngine>();
    const std::unique_ptr<engine::ParamCompiler> compiler = std::make_unique<engine::ParamCompiler>();
};

/// Adds `sample`, times `gain`, into `track` from frame `at` on.
inline void mixInto(Signal& track, std::span<const float> sample, std::int64_t at, float gain = 1.0f)
{
    for (std::size_t i = 0; i < sample.size() && static_cast<std::size_t>(at) + i < track.size(); ++i)
        track[static_cast<std::size_t>(at) + i] += gain * sample[i];
}

/// A track of `length` frames with `sample` at each of the onsets.
inline Signal trackOf(std::span<const float> sample, const std::vector<std::int64_t>& onsets, std::int64_t length,
                      float gain = 1.0f)
{
    Signal track(static_cast<std::size_t>(length));
    for (const auto onset : onsets)
        mixInto(track, sample, onset, gain);
    return track;
}

/// A stroke at full force, faded out within `seconds`.
inline Signal shortStroke(drums::Drum drum, int rate = 44100, double seconds = 0.2, std::uint32_t seed = 1)
{
    auto sample = drums::render({.drum = drum, .force = 1.0f, .seed = seed}, rate);
    sample.resize(static_cast<std::size_t>(seconds * rate));
    const std::size_t fade = sample.size() / 2;
    for (std::size_t i = 0; i < fade; ++i)
        sample[sample.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return sample;
}

inline std::span<const float> part(std::span<const float> signal, std::int64_t first, std::int64_t count)
{
    return signal.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

/// The first frame above `threshold`; the length when there is none.
inline std::int64_t firstSound(std::span<const float> signal, float threshold = 0.02f)
{
    return std::ranges::find_if(signal, [=](float sample) { return std::abs(sample) > threshold; }) - signal.begin();
}

} // namespace bt6::test
