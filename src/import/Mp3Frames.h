#pragma once

#include <cstdint>
#include <span>

namespace bt6::lib {

/// Whether JUCE's MP3 reader would decode a Layer III frame with intensity stereo from these bytes, a frame its
/// decoder reads past its band tables on. It follows the frames as that reader finds them: past an ID3 tag, each
/// header searched for at most 32 KB on from the last frame's end, a VBR tag skipped where the reader looks for one,
/// and past a free-format header, which the reader stops at but may resume after. Where the reader could go two
/// ways, both are followed. Any thread.
bool mp3DecodesIntensityStereo(std::span<const std::uint8_t> file);

/// What the frames of an MP3 file hold, from the first header on, frame after frame until the bytes end; the first
/// frame counts only when it is whole, and the last one even when it is not.
struct Mp3Extent {
    std::int64_t samples = 0;   ///< of each channel; a file cut short holds fewer than its VBR tag claims
    int samplesPerFrame = 1152; ///< of the first frame
    bool tagged = false;        ///< the first frame is a VBR tag, which holds no audio and claims a frame count
};

/// Any thread.
Mp3Extent mp3Extent(std::span<const std::uint8_t> file);

} // namespace bt6::lib
