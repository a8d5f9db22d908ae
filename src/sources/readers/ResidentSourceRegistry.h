#pragma once

#include "sources/readers/ResidentAudioSource.h"

#include <map>

namespace bt6::sources {

/// The sets made from plain audio files that are alive in memory, by the path of their cached set file.
/// It keeps none of them alive. Not the audio thread.
class ResidentSourceRegistry {
public:
    static ResidentSourceRegistry& shared();

    std::shared_ptr<fmt::ResidentAudioSource> findResidentSource(const std::string& setPath) const;

    /// Returns the source to use: `source`, unless another thread has registered that path meanwhile.
    std::shared_ptr<fmt::ResidentAudioSource> add(const std::string& setPath,
                                                  std::shared_ptr<fmt::ResidentAudioSource> source);

private:
    mutable std::mutex mutex;
    std::map<std::string, std::weak_ptr<fmt::ResidentAudioSource>> sources;
};

} // namespace bt6::sources
