#pragma once

#include "core/threads/TripleBuffer.h"
#include "engine/params/ParamReading.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace bt6::engine {

class DrumEngine;

/// Turns the plug-in's parameters and the lanes' tables into the block that the engine plays from, whenever one of
/// them has changed. The engine reads no parameter itself. Large: keep it off the stack.
class ParamCompiler {
public:
    /// Finds the plain value of a parameter by its id. Null makes it read as its default.
    using ValueLookup = std::function<const std::atomic<float>*(std::string_view id)>;

    /// How the compiler learns that a bound value has moved.
    enum class ValueChanges {
        Polled,   ///< it reads every value before each block
        Signalled ///< each store is followed by `noteValueChanged`, and a block reads the values only after one
    };

    ParamCompiler();

    /// @name Not the audio thread. While the audio thread is held out
    /// @{

    /// The values must outlive the compiler. Before any other thread reads through it.
    void bind(const ValueLookup& lookup, ValueChanges changes = ValueChanges::Polled);
    /// After each preparation of the engine: takes its rate, sets its reverb controls and publishes a block.
    void prepare(DrumEngine& target);
    /// Does nothing before `prepare`, or while held.
    void compileAndPublish() noexcept;

    /// Publishes the values and tables of now, and keeps the engine playing them until `release`: what changes
    /// meanwhile waits, and the first block after `release` takes it all. The detection settings read through
    /// `detectParams` are held with them, so that nothing built from those moves either.
    void hold() noexcept;
    void release() noexcept { holding.store(false, std::memory_order_release); }
    /// @}

    /// Any thread. After a bound value has been stored.
    void noteValueChanged() noexcept { valueChanges.fetch_add(1, std::memory_order_release); }
    /// Any thread. How many stores have been signalled so far; none where the values are polled, as then any may have
    /// moved unseen. Read it before the values that it is to vouch for.
    std::optional<std::uint32_t> signalledChanges() const noexcept
    {
        return changesSignalled ? std::optional(valueChanges.load(std::memory_order_acquire)) : std::nullopt;
    }

    /// @name Audio thread.
    /// @{

    /// Before each block: compiles and publishes if anything has changed, and says whether it did.
    bool publishChanges() noexcept;
    /// The block compiled last.
    const EngineParamBlock& block() const noexcept { return compiled; }
    /// @}

    /// @name Not the audio thread. A lane or slot that does not exist is ignored, or reads as the defaults.
    /// @{
    bool isPrepared() const noexcept { return engine != nullptr; }

    /// Lets `change` edit a lane's tables; the audio thread gets all of the changes at once.
    void updateTables(int lane, const std::function<void(LaneTables&)>& change);
    /// The same for the track's detection defaults alone, without copying the rest of the tables.
    void setDetectionDefaults(int lane, const DetectionDefaults& defaults);
    /// One slot at a time, for a loader that changes a single class slot; the processor republishes whole lanes.
    void setSlotWord(int lane, int slot, int routing);
    /// Leaves the slot's own pitch and speed as they are.
    void setSlotRecord(int lane, int slot, const SlotSound& record);

    /// What a compile would give now.
    DetectParams detectParams(int lane) const;
    dsp::ChannelStripSettings captureParameterSnapshot(int lane) const;
    state::LaneSynthState readLaneSynthState(int lane) const;

    /// Hands "verb.size" and "synth.morphvariation" to the engine; a change rebuilds an impulse. Call it regularly.
    void refreshReverbControls() const;
    /// @}

private:
    float currentValue(std::size_t row) const noexcept;
    ParamValues currentValues() const noexcept;
    /// The values now, read again only after a signalled change where changes are signalled. With `snapshotMutex`.
    const ParamValues& snapshotValues() const noexcept;
    /// Without `everyValue`, a compiler whose changes are signalled reads the values only after a signal.
    bool pollChanges(bool everyValue = false) noexcept;
    void compile() noexcept;

    const params::ParamIndex index = params::ParamIndex::build();
    std::array<const std::atomic<float>*, params::kParamSpecCount> sources{};
    std::atomic<DrumEngine*> engine{nullptr};
    std::atomic<float> sampleRate{44100.0f};
    std::atomic<bool> changesSignalled{false};
    std::atomic<bool> holding{false};
    std::atomic<std::uint32_t> valueChanges{0};
    std::uint32_t sweptChanges = 0; ///< the count of `valueChanges` that the last sweep followed

    mutable std::mutex snapshotMutex;
    mutable ParamValues snapshot{};
    mutable std::optional<std::uint32_t> snapshotChanges; ///< the signalled count that `snapshot` follows

    mutable std::mutex tablesMutex;
    core::PerLane<LaneTables> tables;
    core::PerLane<core::TripleBuffer<LaneTables>> publishedTables;

    ParamValues values;
    EngineParamBlock compiled;
};

} // namespace bt6::engine
