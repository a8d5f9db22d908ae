#pragma once

#include "midi/HitMidiScheduler.h"
#include "processor/ProcessorContext.h"
#include "processor/block/Block.h"

namespace bt6 {

/// Sends the engine's hits as MIDI: to the host and, in real time, to the virtual port.
class MidiOutput {
public:
    /// A lane's latest hit, for the editor to light up its zone.
    struct LastHit {
        std::uint32_t serial : 24 = 0; ///< 0 before the first
        std::uint32_t articulation : 8 = midi::kNoArticulation;
        float articulationValue = midi::kNotMeasured;
    };

    explicit MidiOutput(ProcessorContext& shared) : context(shared) {}

    /// Not the audio thread. With it held out.
    void prepare() { scheduler.prepare(context.usableSampleRate()); }

    /// @name Any thread.
    /// @{

    /// Sends one note at the next block, unless audio is standing still. `articulation` is -1 for none.
    void postTestNote(int lane, float velocity, int articulation) noexcept;
    /// The lane must exist.
    LastHit lastHit(int lane) const noexcept { return lastHits[lane]; }
    /// @}

    /// @name Audio thread.
    /// @{

    /// Replaces the content of `midi`. `holdBack` drops the hits, which nobody hears. `nowMicros` is on the
    /// context's clock.
    void render(const Block& block, const BlockHits& played, bool holdBack, std::int64_t nowMicros,
                juce::MidiBuffer& midi) noexcept;
    /// Those of the last block.
    std::span<const midi::MidiEvent> events() const noexcept { return {generated.data(), generatedCount}; }
    /// @}

private:
    struct TestNote {
        bool posted = false;
        std::uint8_t lane = 0;
        std::uint8_t velocity = 0;
        std::uint8_t articulation = 0;
    };

    void addTestNote(int frames, std::int64_t nowNs) noexcept;
    void publishLastHits() noexcept;

    ProcessorContext& context;
    midi::HitMidiScheduler scheduler;
    core::FixedList<midi::MidiHit, 129> hits; ///< all of the engine's, and a test note
    std::array<midi::MidiEvent, midi::HitMidiScheduler::outputCapacity> generated;
    std::size_t generatedCount = 0;
    bool wasPlaying = false;
    bool wasHoldingBack = false;
    std::atomic<bool> resetRequested{false};

    core::PerLane<std::atomic<LastHit>> lastHits;
    static_assert(std::atomic<LastHit>::is_always_lock_free);

    std::atomic<TestNote> testNote;
    std::atomic<std::int64_t> testNotePostedNs{0};
    std::int64_t lastRenderNs = 0;
};

} // namespace bt6
