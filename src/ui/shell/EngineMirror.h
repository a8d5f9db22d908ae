#pragma once

#include "ui/widgets/services/EngineField.h"
#include "ui/widgets/services/ParameterWatcher.h"

#include <optional>

namespace bt6::ui::shell {

/// Reads, writes and watches the parameters behind the engine fields. Lanes out of range mean the nearest lane.
/// Message thread.
class EngineMirror {
public:
    /// `onChange` runs once after any burst of changes.
    EngineMirror(juce::AudioProcessorValueTreeState&, std::function<void()> onChange);

    /// Empty for a field without a parameter.
    static juce::String parameterId(edit::EngineField, int lane);

    /// In the parameter's unit; nothing for a field without a parameter.
    std::optional<float> read(edit::EngineField, int lane) const;

    /// As one host gesture, without an undo step. False for what is no field.
    bool write(edit::EngineField, int lane, float value);

    /// Every field that has a parameter, on every lane. On/off fields come as 0 or 1.
    void forEachValue(const std::function<void(edit::EngineField, int lane, float value)>&) const;

private:
    juce::AudioProcessorValueTreeState& apvts;
    widgets::ParameterWatcher watcher;
};

} // namespace bt6::ui::shell
