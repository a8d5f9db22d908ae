#pragma once

#include "params/ParamAccess.h"
#include "params/ParamValue.h"

#include <juce_audio_processors/juce_audio_processors.h>

/// Plain values in and out of the processor's parameter tree. Reading is for any thread but the audio thread,
/// writing for the message thread. An id that the tree does not know is skipped.
namespace bt6::params {

using ParameterTree = juce::AudioProcessorValueTreeState;

float valueOr(const ParameterTree& tree, std::string_view id, float fallback);

/// Writes a changed value as one gesture that the host sees. False when nothing was written.
bool setValueNotifying(ParameterTree& tree, std::string_view id, float value);
bool setBoolIfChanged(ParameterTree& tree, std::string_view id, bool on);

/// Every parameter's value, in the byte order of the ids.
ParamValueList snapshotAllParams(const ParameterTree& tree);

/// Sets the listed parameters in one step and clears the undo history. A value that is not finite becomes the
/// default, any other the nearest legal one; of two entries for one id the later wins.
void applyParamValues(ParameterTree& tree, const ParamValueList& values);

/// The tree for code that knows no JUCE.
class TreeParamAccess final : public ParamAccess {
public:
    explicit TreeParamAccess(ParameterTree& parameters) : tree(parameters) {}

    std::optional<float> read(std::string_view id) const override;
    bool write(std::string_view id, float value) override { return setValueNotifying(tree, id, value); }

private:
    ParameterTree& tree;
};

} // namespace bt6::params
