#pragma once

#include "core/Lane.h"
#include "ui/mix/model/SectionKind.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace bt6::ui::mix {

/// Receives what the engine's scope taps have produced.
class LaneScopeSink {
public:
    /// About a millisecond of six traces, in the order of `Trace`.
    using Event = std::array<float, 6>;

    virtual ~LaneScopeSink() = default;

    virtual void pushPreEvent(int lane, const Event&) = 0;
    virtual void pushPostEvent(int lane, const Event&) = 0;
    virtual void pushPreSamples(int lane, std::span<const float>) = 0;
    virtual void pushPostSamples(int lane, std::span<const float>) = 0;
    virtual void pushMasterLevel(float) = 0;
};

/// Linear peaks; 1 is full scale.
struct MeterLevels {
    core::PerLane<float> lanes{};
    float master = 0.0f;
};

/// What the master strip shows about the output and the hosted plug-in.
struct MasterState {
    std::string title = "MASTER";
    std::string subtitle = "OUTPUT";
    std::string hostingTitle = "PLUGIN HOSTING";
    std::string pluginName = "EMPTY";
    bool empty = true; ///< No plug-in is named.
    bool pluginOn = false;
    bool hostReady = false;
    bool pluginLoaded = false;
    bool statusFlag = false; ///< The named plug-in is in trouble.
    std::string outputLabel = "OUT";
};

/// One output channel of the hosted plug-in.
struct HostedOutput {
    std::string name;
    float gain = 0.0f;      ///< dB
    std::uint8_t role = 0;  ///< 1 the first channel of a stereo pair, 2 the second, else a single channel

    bool operator==(const HostedOutput&) const = default;
};

/// The mix page's one way to the running processor, apart from the parameters. Message thread.
class MixBackend {
public:
    static constexpr double defaultScopeRate = 1000.0;
    static constexpr double defaultSampleRate = 44100.0;

    virtual ~MixBackend() = default;

    /// Hands over what has come since the last call. False while the engine is not prepared.
    virtual bool pollScopes(LaneScopeSink&) = 0;
    /// Events each second.
    virtual double scopeRate() const = 0;
    virtual double sampleRate() const = 0;
    /// The next poll skips all that has come so far.
    virtual void resetScopeCursors() = 0;
    /// Nothing while the engine is not prepared.
    virtual std::optional<MeterLevels> laneMeters() const = 0;

    /// Looks at the disk again. The four questions below never do, so painting may ask them.
    virtual void rescanFactoryIrs() = 0;
    virtual std::span<const std::string> factoryIrs() const = 0;
    /// An index of `factoryIrs`, or one of the special values of `state::IrSelection`.
    virtual int selectedIr(int lane) const = 0;
    virtual std::string userIrPath(int lane) const = 0;
    /// -1 when there are no factory responses.
    virtual int defaultIrIndex(int lane) const = 0;
    /// Returns an empty text, or the reason why the lane keeps what it had.
    virtual std::string selectIr(int lane, int factoryId) = 0;

    virtual MasterState masterState() const = 0;

    /// The hosted plug-in's output channels: 0 without an instance.
    virtual int hostedOutputCount() const = 0;
    /// Empty outside them.
    virtual HostedOutput hostedOutput(int index) const = 0;
    /// The first sixteen are also the parameters "pmix.ch1.gain" to "pmix.ch16.gain".
    virtual void setHostedOutputGain(int index, float gainDb) = 0;
    /// The channel's peak in the last block that the plug-in rendered, times its gain.
    virtual float hostedOutputLevel(int index) const = 0;

    virtual bool phaseInverted(int lane) const = 0;
    virtual void setPhaseInverted(int lane, bool inverted) = 0;
    /// A mix slot in its own unit; 0 for what is no slot.
    virtual float laneValue(int lane, int slot) const = 0;
    virtual void setLaneValue(int lane, int slot, float value) = 0;

    virtual void setAudition(int lane, AuditionMode) = 0;
    /// Whether the host hands over whole tracks, which leaves no live input to process or solo.
    virtual bool araMode() const = 0;
};

} // namespace bt6::ui::mix
