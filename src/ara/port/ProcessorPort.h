#pragma once

#include "core/bytes/Bytes.h"
#include "engine/transport/TransportSnapshot.h"
#include "map/analysis/AnalysisInput.h"
#include "params/InputMode.h"
#include "state/SessionState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace bt6 {
class OriginalAuditionCache;
}

namespace bt6::engine {
class DrumEngine;
enum class PipelineState : std::uint8_t;
} // namespace bt6::engine

namespace bt6::lib {
class PreviewPlayer;
}

namespace bt6::map {
class MapSession;
}

namespace bt6::map::finish {
struct Fsa6;
}

namespace bt6::ara {

/// All that a host's document asks of the instance that it binds, and all that it hands to it: the one way from this
/// library into the processor, which implements it. The engine and the track map are the instance's own, reached
/// through here and used as they are.
class ProcessorPort {
public:
    virtual ~ProcessorPort() = default;

    /// @name Any thread.
    /// @{
    /// What the log names the instance by.
    virtual std::int64_t instanceNumber() const noexcept = 0;
    /// The session's rate, or the default one before the first preparation.
    virtual double sampleRate() const noexcept = 0;
    /// 0 until the first preparation.
    virtual int blockSize() const noexcept = 0;
    virtual params::InputMode inputMode() const noexcept = 0;
    bool isKitMode() const noexcept { return inputMode() == params::InputMode::Kit; }
    /// The one lane that is heard outside kit mode.
    virtual int currentLane() const noexcept = 0;
    /// The host renders offline.
    virtual bool isOffline() const noexcept = 0;
    virtual engine::DrumEngine& engine() noexcept = 0;
    virtual const engine::DrumEngine& engine() const noexcept = 0;
    /// Held around every block: taking it holds the audio out.
    virtual const juce::CriticalSection& callbackLock() const noexcept = 0;
    /// Everything but the audio thread works under it; whoever takes both takes it before the callback lock.
    virtual juce::CriticalSection& stateLock() noexcept = 0;
    /// @}

    /// @name Under the state lock.
    /// @{
    virtual map::MapSession& map() noexcept = 0;
    virtual OriginalAuditionCache& auditionCache() noexcept = 0;
    /// The track map changed in a way that may change the latency that the host is told.
    virtual void refreshLatency() = 0;
    /// What the analysis of `lane` runs through before it detects: the lane's gate, EQ and shaper.
    virtual map::AnalysisInput laneAnalysisInput(int lane) const = 0;
    /// @}

    /// @name Message thread. The saved state.
    /// @{
    /// The whole state as the host saves it.
    virtual fmt::Bytes saveState() = 0;
    /// The same, less what the document keeps itself. The thread that asks.
    virtual fmt::Bytes saveStateForDocument() = 0;
    /// Replaces the whole state, as the host's restore does.
    virtual void restoreState(const fmt::Bytes& bytes) = 0;
    /// The sound of the instance: its settings, without the track map.
    virtual std::unique_ptr<state::SessionState> captureSettings() = 0;
    /// Sets each named parameter that differs to its plain value, without telling the host of the state's change.
    virtual void setParametersQuietly(const params::ParamValueList& parameters) = 0;
    virtual int mainOutputChannels() const = 0;
    /// @}

    /// @name Message thread. What the processor asks of the document.
    /// @{
    /// Where the track map's finishing work of a lane reads the host's audio; null for the instance's own input.
    using FinishSource = std::function<std::shared_ptr<const map::finish::Fsa6>(int lane)>;
    virtual void setFinishSource(FinishSource source) = 0;

    struct LaneHooks {
        /// Whether the host's track can be analysed again now.
        std::function<bool()> canAnalyse;
        /// The lane's detection settings changed.
        std::function<void(int lane)> analyseAgain;
        /// The current lane moved outside kit mode: what `fromLane` held of the track map is `toLane`'s now.
        std::function<void(int fromLane, int toLane)> laneSwitched;
    };
    virtual void watchLanes(LaneHooks hooks) = 0;
    /// @}

    /// @name The stems of kit mode
    /// @{
    struct StemStatus {
        engine::PipelineState state{};
        bool separating = false;
        bool workerPresent = false;
        bool workerRunning = false;
        /// The worker still clears what it held before a reset.
        bool workerResyncing = false;
        bool settled = false;
        bool missing = false;
    };
    /// Any thread.
    virtual StemStatus stems() const noexcept = 0;
    /// Any thread. The stem worker's look-ahead in samples.
    virtual std::int64_t stemLookAhead() const noexcept = 0;
    /// Under the callback lock. After a jump the stem worker forgets what it heard, and the stems start over: heard
    /// at once with `heardAtOnce`, else as from a cold start. Nothing happens while no worker can be asked.
    virtual void restartStemsAfterJump(bool heardAtOnce, bool offline) noexcept = 0;
    /// @}

    /// @name Under the callback lock.
    /// @{
    /// Audio thread. Where the host's play head says it is; all unknown without one.
    virtual juce::AudioPlayHead::PositionInfo playPosition() const noexcept = 0;
    /// Renders a block that nobody hears through the instance's whole block, at the position that `transport` gives.
    virtual void renderUnheard(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                               const engine::TransportSnapshot& transport) noexcept = 0;
    /// @}

    /// @name Any thread. What other instances and the log see of the output.
    /// @{
    /// Grows with every block in which the previews were added.
    virtual std::uint64_t previewOutputCount() const noexcept = 0;
    virtual float longestBlockMs() const noexcept = 0;
    virtual float largestDocumentSample() const noexcept = 0;
    /// @}

    /// Message thread. The player of the hit editor's previews.
    virtual lib::PreviewPlayer& previewPlayer() noexcept = 0;
};

} // namespace bt6::ara
