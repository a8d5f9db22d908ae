/*
 * Declares the port that a document binding holds in order to reach its processor. It keeps a
 * plain reference and no state of its own, so it may be called only while the processor lives. The
 * binding sees just the base interface; code that knows this class can get the processor itself
 * back.
 */
#pragma once

#include "ara/port/ProcessorPort.h"

namespace bt6 {

// A forward declaration is enough for a reference, and it keeps the processor's header out of
// whatever includes this one.
class Brontal6AudioProcessor;

/// The processor's side of the port through which a host's document reaches the instance that it binds.
///
/// Each member keeps the thread rule of the port's.
class AraProcessorPort final : public ara::ProcessorPort {
public:
    explicit AraProcessorPort(Brontal6AudioProcessor& owner) noexcept : processor(owner) {}

    /// The instance behind the port, for the views that open its editor.
    Brontal6AudioProcessor& instance() noexcept { return processor; }

    std::int64_t instanceNumber() const noexcept override;
    double sampleRate() const noexcept override;
    // 0 until the first preparation, so a caller that sizes by it must allow for that.
    int blockSize() const noexcept override;
    params::InputMode inputMode() const noexcept override;
    int currentLane() const noexcept override;
    bool isOffline() const noexcept override;
    engine::DrumEngine& engine() noexcept override;
    const engine::DrumEngine& engine() const noexcept override;
    const juce::CriticalSection& callbackLock() const noexcept override;
    // Comes before callbackLock() whenever a caller needs both.
    juce::CriticalSection& stateLock() noexcept override;

    map::MapSession& map() noexcept override;
    OriginalAuditionCache& auditionCache() noexcept override;
    void refreshLatency() override;
    map::AnalysisInput laneAnalysisInput(int lane) const override;

    fmt::Bytes saveState() override;
    fmt::Bytes saveStateForDocument() override;
    void restoreState(const fmt::Bytes& bytes) override;
    std::unique_ptr<state::SessionState> captureSettings() override;
    // Takes plain values; unknown ids are skipped.
    void setParametersQuietly(const params::ParamValueList& parameters) override;
    int mainOutputChannels() const override;

    void setFinishSource(FinishSource source) override;
    // Replaces the hooks set before. Any of them may be empty.
    void watchLanes(LaneHooks hooks) override;

    StemStatus stems() const noexcept override;
    // Not below 0.
    std::int64_t stemLookAhead() const noexcept override;
    void restartStemsAfterJump(bool heardAtOnce, bool offline) noexcept override;

    juce::AudioPlayHead::PositionInfo playPosition() const noexcept override;
    // Renders in place: `buffer` holds the input before the call and the output after it. It may
    // be no longer than the prepared block size.
    void renderUnheard(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                       const engine::TransportSnapshot& transport) noexcept override;

    std::uint64_t previewOutputCount() const noexcept override;
    float longestBlockMs() const noexcept override;
    float largestDocumentSample() const noexcept override;
    lib::PreviewPlayer& previewPlayer() noexcept override;

private:
    // Not owned; the processor must outlive the port's last call.
    Brontal6AudioProcessor& processor;
};

} // namespace bt6
