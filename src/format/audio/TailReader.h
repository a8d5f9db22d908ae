#pragma once

#include <cstdint>
#include <span>

namespace bt6::stream {

/// One writable buffer for each channel.
using ChannelSpan = std::span<float* const>;

/// Serves any range of frames of a numbered list of samples. Not the audio thread.
class TailReader {
public:
    enum class Status : std::uint8_t {
        Delivered,
        OutOfRange, ///< No such sample, or `first` at or past its end.
        Failed,     ///< Reading or decoding failed; the reader keeps the message.
    };

    struct ReadStatus {
        Status status = Status::Delivered;
        std::uint32_t frames = 0; ///< `count`, or what is left of the sample; 0 unless delivered.
    };

    virtual ~TailReader() = default;

    /// Fills the channels that both the sample and `destination` have, each from its index 0.
    virtual ReadStatus read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                            ChannelSpan destination) = 0;

    /// Both answer 0 for a sample that does not exist.
    virtual std::uint64_t numFrames(std::uint32_t sample) const = 0;
    virtual std::uint32_t numChannels(std::uint32_t sample) const = 0;

    /// Bracket a run of reads, so that a reader which can drop its audio keeps it meanwhile.
    virtual void retain() {}
    virtual void release() {}
};

} // namespace bt6::stream
