#pragma once

#include "import/AutoTrim.h"
#include "sources/readers/ResidentAudioSource.h"

namespace bt6::core {

/// Lets a plain audio file stand wherever a sample set can. The file becomes a set of one sample, which plays from
/// memory and is also written to the "Audio Cache" folder for whatever needs a set file.
///
/// An entry is named "<stem>-<8 hex digits of the path><8 of the size, time and trim settings>.qub". A new entry
/// retires the file's earlier ones: they are deleted unless kept, and listed in "Retired Audio Cache.txt" so that a
/// session which names one finds its audio again. Not the audio thread.
class AudioFileCache {
public:
    struct Source {
        std::shared_ptr<fmt::ResidentAudioSource> audio;
        std::string cachePath;
    };

    /// It is not created.
    static std::string folder();

    /// Empty when there is no such file.
    static std::string cachePathFor(const std::string& audioPath,
                                    const lib::trim::AutoTrim& autoTrim = lib::trim::autoTrimSettings());

    /// Everyone who asks for an unchanged file shares one source. It plays even if the cache cannot be written.
    static fmt::Result<Source> acquireSource(const std::string& audioPath,
                                             const lib::trim::AutoTrim& autoTrim = lib::trim::autoTrimSettings());

    /// The audio file behind an entry that no longer exists: the recorded one, or else the one among
    /// `knownAudioPaths` that it was made of. Empty for any other path.
    static std::string retiredSource(const std::string& cachePath, std::span<const std::string> knownAudioPaths = {});
};

} // namespace bt6::core
