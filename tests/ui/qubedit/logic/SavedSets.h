#pragma once

#include "format/SampleSet.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <map>

namespace bt6::test {

/// Four samples with their audio over two bands, split and whole payloads in both codecs, and every optional chunk
/// and key that the container knows, plus keys it does not.
SampleSet richSet();

/// The set written to `name` in the test's folder.
std::string writeRichSet(const std::string& name = "Kit.qub");

/// The audio chunks of a set file by (type, uid), read and verified.
std::map<std::pair<std::uint32_t, std::uint64_t>, fmt::Bytes> audioChunks(const std::string& path);

/// The files of a folder whose names end with `suffix`.
std::vector<std::string> filesEndingWith(const std::string& folder, const std::string& suffix);

/// A tone of `frames` frames, different for every seed.
std::vector<float> tone(std::size_t frames, int channels, float seed);

} // namespace bt6::test
