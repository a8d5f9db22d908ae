#pragma once

#include "rooms/MatchInputs.h"

#include <functional>

// Links new or changed room samples to their direct samples when a set is written, and reports those that stay
// unlinked. The caller's thread.
namespace bt6::rooms {

/// Whether a sample is new or sat on another channel in the set as it was before editing.
using ChangedTest = std::function<bool(const fmt::SmplEntry&, std::int32_t channel)>;

ChangedTest changedTestFrom(const fmt::Qub6Model& reference);

/// Changes `model` in place; returns the names of the new or changed room samples that stay unlinked, in model
/// order ("room sample" for one without a name). `whys` gets their reasons and `text` the label sentences.
std::vector<std::string> linkPluginRoomSamples(fmt::Qub6Model& model, const fmt::Qub6Model& reference,
                                               std::vector<Why>* whys, std::string* text);

std::vector<std::string> linkChangedRoomSamples(fmt::Qub6Model& model, const LayerChannels& channels,
                                                const ChangedTest& changed, std::vector<Why>* whys, std::string* text);

} // namespace bt6::rooms
