#pragma once

#include "params/lane/LaneSynthState.h"

#include <juce_core/juce_core.h>

#include <string_view>

namespace bt6::ui::synthed {

/// What the parts of the synth editor ask of the editor that holds the lane's working record: the record itself, the
/// one gesture that every edit belongs to, and the lane's parameters. Message thread.
class SynthEditing {
public:
    virtual int editedLane() const noexcept = 0;
    virtual state::LaneSynthState& editedRecord() noexcept = 0;

    virtual void beginSynthGesture() = 0;
    virtual void endSynthGesture() = 0;
    virtual bool synthGestureOpen() const noexcept = 0;
    /// Writes the record through the hook, as one step unless a gesture is open.
    virtual void writeRecord() = 0;
    /// `writeRecord`, then everything that shows the record.
    virtual void pushRecord() = 0;

    /// "kick.synth.solo" for lane 0 and "synth.solo".
    virtual juce::String laneParamId(std::string_view name) const = 0;
    /// The parameter's plain value; `fallback` without the parameter.
    virtual float rawValue(const juce::String& id, float fallback) const = 0;

protected:
    ~SynthEditing() = default;
};

} // namespace bt6::ui::synthed
