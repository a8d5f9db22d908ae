#pragma once

#include "core/Result.h"
#include "import/AutoTrim.h"
#include "sources/build/WavData.h"

#include <functional>
#include <string>

// One audio file of a shared folder turned into a sample set of its own: one sample, named after the member. Both
// functions work only on their arguments and the files they name, report every failure as a value, and run on a
// share pool thread.
namespace bt6::ui::community {

/// The converted file, or why there is none: exactly one of the two is not empty.
struct MemberConversion {
    std::string path;
    std::string error;
};

using MemberDecoder = std::function<fmt::Result<lib::WavData>(const std::string& path)>;

/// WAV files through the program's own chunk reader, others (and WAVs it refuses) through the JUCE readers behind the
/// general decoder's checks: 16- and 24-bit integer audio kept exact, at most two channels and 120 seconds of what the
/// file holds; floating point through the general decoder. A refusal or a cut file is logged.
fmt::Result<lib::WavData> readMemberAudio(const std::string& path);

/// Writes `<stagingFolder>/<stem>.qub` ("/", ":" and "\" in the stem become "-") holding the decoded file as its
/// one sample under `name`. No file of the member is left behind on a failure after the import.
MemberConversion convertMember(const std::string& path, const std::string& name, const std::string& drumWord,
                               const std::string& stagingFolder, const std::string& stem, const MemberDecoder& decoder,
                               bool trim, lib::trim::Thresholds trimThresholds);

} // namespace bt6::ui::community
