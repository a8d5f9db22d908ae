#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bt6::engine {

/// A sample that began to play, for the hit editor to light up.
struct PlayedMark {
    float velocity = 0.0f;
    /// On the lane's clock.
    std::int64_t startFrame = 0;
    std::int64_t serial = 0;
    /// Numbered from 1.
    std::uint32_t sample = 0;
};

/// The factors behind one voice's gain, for the hit log.
struct VoiceStart {
    std::int64_t startFrame = 0;
    int sample = 0;
    int layer = 0;
    float level = 0.0f;
    float sendGain = 0.0f;
    float trackingGain = 0.0f;
    float curveGain = 0.0f;
    float layerGain = 0.0f;
    /// Signed, without `layerGain`.
    float gain = 0.0f;
};

enum class LayerOutcome : std::uint8_t {
    None,
    NoSampleMapped,
    ZeroLayerGain,
    InvalidSample,
    Ready,
    NoStretcher,
    NoFreeSlot,
    Started,
};

/// What became of the first layers of one hit, for the opt-in trace.
struct HitTrace {
    struct Layer {
        int sample = 0;
        LayerOutcome outcome = LayerOutcome::None;
        int slot = -1;
    };

    std::int64_t startFrame = 0;
    float velocity = 0.0f;
    std::array<Layer, 6> layers{};
};

/// The latest N records of a log that is written and read on one thread.
template <class Record, std::size_t N>
class RecentRecords {
public:
    void push(const Record& record) noexcept { records[written++ % N] = record; }

    /// Visits the unread records, oldest first, and returns how many were overwritten before they were read.
    template <class Visit>
    std::size_t drain(Visit visit)
    {
        const std::size_t lost = written - read > N ? written - read - N : 0;
        for (read += lost; read < written; ++read)
            visit(records[read % N]);
        return lost;
    }

    void clear() noexcept { read = written; }

private:
    std::array<Record, N> records{};
    std::size_t written = 0;
    std::size_t read = 0;
};

/// The diagnostics of one bank of voices. Audio thread.
struct VoiceLog {
    /// A change of the switch clears the traces and their counts.
    void setTracing(bool on) noexcept
    {
        if (on == tracing)
            return;
        tracing = on;
        traces.clear();
        outcomeCounts = {};
    }

    void trace(const HitTrace& hit) noexcept
    {
        if (!tracing)
            return;
        traces.push(hit);
        for (const HitTrace::Layer& layer : hit.layers)
            ++outcomeCounts[static_cast<std::size_t>(layer.outcome)];
    }

    RecentRecords<VoiceStart, 64> starts;
    /// Filled only while tracing, as are the counts by `LayerOutcome`.
    RecentRecords<HitTrace, 32> traces;
    std::array<std::uint32_t, static_cast<std::size_t>(LayerOutcome::Started) + 1> outcomeCounts{};
    bool tracing = false;

    std::uint32_t steals = 0;
    std::uint32_t underruns = 0;
    std::uint32_t unstretchedHits = 0;
    std::uint32_t refusedVoices = 0;
};

} // namespace bt6::engine
