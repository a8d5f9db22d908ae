#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

/// Writes and takes apart saved states by docs/formats.md, with none of the product's code.
namespace bt6::test {

/// The framed chunks of a state, each of which ends with its checksum.
using Chunk = std::string;

Chunk frameChunk(std::string_view tag, std::string payload);

/// The path of each lane that has a set.
Chunk laneSetsChunk(const std::map<int, std::string>& paths);
Chunk currentLaneChunk(int lane);
Chunk parametersChunk(const std::map<std::string, float>& values);

juce::MemoryBlock stateOf(const std::vector<Chunk>& chunks);

/// Empty when the state has none with that tag.
Chunk findChunk(const juce::MemoryBlock& state, std::string_view tag);

} // namespace bt6::test
