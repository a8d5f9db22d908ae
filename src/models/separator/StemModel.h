#pragma once

#include "models/separator/SeparatorStream.h"
#include "models/weights/WeightContainer.h"

#include <string>

namespace bt6::kitsense {

/// A separation model as one unit: either its weights, its stream and its kit-sense payload, or nothing.
/// One thread at a time; only `takePayload` may run beside `process`.
class StemModel {
public:
    /// Never throws. After a failure the holder is empty, whatever it held, and `lastError` says why.
    bool load(const std::string& path, const WeightKeys& keys);
    void unload() noexcept;
    const std::string& lastError() const noexcept { return errorText; }

    /// Null while empty.
    SeparatorStream* stream() noexcept { return loaded ? &loaded->stream : nullptr; }

    /// Pushes interleaved stereo through the stream; returns how many samples came out.
    int process(const float* interleaved, int count);

    /// The holder keeps no copy.
    WipedBytes takePayload() noexcept;

    int cpuThreads() noexcept { return loaded ? loaded->stream.executor().threads() : 1; }
    int maxCpuThreads() noexcept { return loaded ? loaded->stream.executor().maxThreads() : 1; }
    void setCpuThreads(int count) noexcept;

private:
    struct Loaded {
        explicit Loaded(WeightContainer&& contents);

        WeightContainer container;
        SeparatorStream stream;
    };

    std::unique_ptr<Loaded> loaded;
    std::string errorText;
};

} // namespace bt6::kitsense
