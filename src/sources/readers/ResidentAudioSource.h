#pragma once

#include "sources/readers/MemorySampleSource.h"

#include <functional>
#include <mutex>

namespace bt6::fmt {

/// Decoded audio that stays in memory only while it is needed, and is decoded again when it is needed again.
///
/// The audio is kept from construction until the first holder releases it; after that, only while someone retains it.
/// Not the audio thread. A reload makes the others wait.
class ResidentAudioSource final : public stream::TailReader {
public:
    using Loaded = Result<std::shared_ptr<MemorySampleSource>>;
    using Loader = std::function<Loaded()>;

    ResidentAudioSource(std::shared_ptr<MemorySampleSource> first, Loader reloader);

    ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                    stream::ChannelSpan destination) override;
    std::uint64_t numFrames(std::uint32_t sample) const override;
    std::uint32_t numChannels(std::uint32_t sample) const override;
    void retain() override;
    void release() override;

    /// The audio, decoded again if it had been dropped. Retain the source first to have it stay.
    Loaded acquire();

    const Qub6Model& model() const { return *setModel; }
    std::size_t sampleCount() const { return geometry.size(); }
    std::uint32_t sampleRate(std::uint32_t sample) const;

    /// Why the last reload failed.
    Error lastError() const;

private:
    Loaded reload();

    const Loader loader;
    const std::shared_ptr<const Qub6Model> setModel;
    std::vector<DecodeGeometry> geometry;

    mutable std::mutex mutex;
    std::shared_ptr<MemorySampleSource> resident;
    int retainCount = 0;
    Error reloadError;
};

} // namespace bt6::fmt
