#pragma once

#include "sources/instrument/SampleSource.h"

#include <string>

namespace bt6::sources {

using SharedHeads = std::shared_ptr<const stream::SampleSource::AudioTable>;

/// A table with the same audio that someone in this process still holds under `key`, or else `candidate`, which is
/// then remembered. Comparing the audio means that a changed file never shares. Keeps no table alive. Any thread but
/// the audio thread.
SharedHeads shareHeadAudio(const std::string& key, SharedHeads candidate);

} // namespace bt6::sources
