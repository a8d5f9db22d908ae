#pragma once

#include "dsp/strip/EightBandEq.h"
#include "dsp/strip/LevelGate.h"
#include "dsp/strip/LinearRamp.h"
#include "dsp/strip/TransientShaper.h"

namespace bt6::dsp {

struct MeterHistory;

struct ChannelStripSettings {
    GateSettings gate;
    EqSettings postEq;
    ShaperSettings shaper;
    /// -50 (left) to +50 (right).
    float pan = 0.0f;
    /// -60 (silence) to +12.
    float levelDb = 0.0f;
    EqSettings preEq;
    ShaperSettings preShaper;

    bool operator==(const ChannelStripSettings&) const = default;
};

/// The step of the detection side after which the signal is copied out for auditioning.
enum class TapPoint : std::uint8_t { None, AfterGate, AfterEq, AfterShaper };

/// One lane's processing: gate, EQ and shaper ahead of detection; EQ, shaper, pan and level on what the lane plays.
/// It belongs to one thread and never allocates. With everything off it passes audio bit for bit.
class ChannelStrip {
public:
    /// Everything that changes while audio passes. Equal states after two silent blocks mean the strip is at rest.
    struct State {
        LevelGate::State gate;
        EightBandEq::Sections preEq, postEq;
        TransientShaper::State preShaper, postShaper;
        LinearRamp leftOut, rightOut;

        bool operator==(const State&) const = default;
    };

    /// What `processPreChain` carries from one block to the next.
    struct PreChainState {
        LevelGate::State gate;
        EightBandEq::Sections preEq;
        TransientShaper::State preShaper;

        bool operator==(const PreChainState&) const = default;
    };

    /// What `processPost` carries from one block to the next.
    struct PostChainState {
        EightBandEq::Sections postEq;
        TransientShaper::State postShaper;
        LinearRamp leftOut, rightOut;
        float peak = 0.0f;

        bool operator==(const PostChainState&) const = default;
    };

    /// Clears every state and jumps to the pan and level in force.
    void setSampleRate(double rate) noexcept;

    /// Applies the settings; pan and level are clamped in place and reached over 5 ms.
    void configure(ChannelStripSettings& wanted) noexcept;

    /// The history that `processPreChain` and `processPost` feed, or null. The owner begins and commits its blocks
    /// and feeds the input, gate-envelope and reverb channels.
    void setAnalysis(MeterHistory* history) noexcept { analysis = history; }

    /// The whole chain in place.
    void processFull(std::span<float> left, std::span<float> right, std::span<float> gateEnvelope = {}) noexcept;

    /// The detection side in place. `gateEnvelope` is filled as far as it reaches; `shaperGains` and the tap only
    /// when they hold the whole block.
    void processPreChain(std::span<float> left, std::span<float> right, std::span<float> gateEnvelope = {},
                         std::span<float> shaperGains = {}, TapPoint tapPoint = TapPoint::None,
                         std::span<float> tapLeft = {}, std::span<float> tapRight = {}) noexcept;

    /// The playback side in place.
    void processPost(std::span<float> left, std::span<float> right, std::span<float> shaperGains = {}) noexcept;

    /// The last block's peak ahead of pan and level.
    float peak() const noexcept { return lastPeak; }
    const ChannelStripSettings& settings() const noexcept { return current; }
    State runningState() const noexcept;
    PreChainState preChainState() const noexcept;
    PostChainState postChainState() const noexcept;

private:
    void updateOutputGains(bool jump) noexcept;
    void applyOutputGains(std::span<float> left, std::span<float> right) noexcept;

    ChannelStripSettings current;
    LevelGate gate;
    EightBandEq preEq;
    TransientShaper preShaper;
    EightBandEq postEq;
    TransientShaper postShaper;
    LinearRamp leftOut;
    LinearRamp rightOut;
    float lastPeak = 0.0f;
    MeterHistory* analysis = nullptr;
};

} // namespace bt6::dsp
