#pragma once

#include "ara/model/ObjectId.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace bt6::ara {

class Host;

/// What readers on other threads hold of an audio source. The document controller closes it when the source goes
/// and turns its revision when the signal changes; a read then fails rather than reach an object that is gone or
/// hand out audio that is no longer the host's.
class SourceAccess {
public:
    struct Shape {
        double sampleRate = 0;
        std::int64_t sampleCount = 0;
        int channelCount = 1;
    };

    SourceAccess(Host& host, HostRef source, Shape shape) noexcept : host(host), source(source), shape(shape) {}

    /// Any thread. The shape and revision a reader opens with.
    Shape currentShape() const noexcept;
    std::uint64_t revision() const noexcept { return signalRevision.load(std::memory_order_acquire); }
    /// Any thread. Whether a reader opened at `openedRevision` may still read.
    bool isValid(std::uint64_t openedRevision) const noexcept;

    /// Not the audio thread. It waits for a change of the document to finish. Fills the channels from the host;
    /// false, with nothing read, when the reader is no longer valid or the host has not enabled sample access.
    bool read(std::uint64_t openedRevision, std::int64_t startSample, int count, float* const* channels,
              int channelCount);

    /// @name Document thread, for the document controller.
    /// @{
    void setSampleAccess(bool enabled);
    void setShape(Shape newShape);
    void signalChanged();
    void close();
    /// @}

private:
    Host& host;
    const HostRef source;
    mutable std::mutex mutex;
    Shape shape;
    std::atomic<std::uint64_t> signalRevision{0};
    std::atomic<bool> sampleAccess{false};
    std::atomic<bool> open{true};
};

} // namespace bt6::ara
