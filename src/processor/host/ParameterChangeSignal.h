#pragma once

#include "engine/params/ParamCompiler.h"
#include "params/host/ParameterTree.h"

namespace bt6 {

/// Tells the compiler of each stored change of a parameter, so that a block reads the values only after one. The tree
/// stores every value, whoever sets it, before it calls its listeners.
class ParameterChangeSignal final : private juce::AudioProcessorValueTreeState::Listener {
public:
    /// Message thread. Before any block; both must outlive the signal.
    ParameterChangeSignal(params::ParameterTree& tree, engine::ParamCompiler& compiler);
    ~ParameterChangeSignal() override;
    ParameterChangeSignal(const ParameterChangeSignal&) = delete;
    ParameterChangeSignal& operator=(const ParameterChangeSignal&) = delete;

private:
    /// Any thread. The audio thread among them.
    void parameterChanged(const juce::String&, float) override { compiler.noteValueChanged(); }

    params::ParameterTree& tree;
    engine::ParamCompiler& compiler;
};

} // namespace bt6
