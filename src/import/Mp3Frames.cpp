#include "import/Mp3Frames.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>
#include <vector>

namespace bt6::lib {
namespace {

/// How far on from where it stands the reader looks for the next header.
constexpr std::size_t longestSearch = 32768;
/// What the reader takes in to look for a VBR tag.
constexpr std::size_t vbrProbeBytes = 194;

struct Header {
    std::uint32_t bits = 0;

    int layer() const noexcept { return 4 - static_cast<int>((bits >> 17) & 3); }
    bool mpeg25() const noexcept { return (bits & (1u << 20)) == 0; }
    int lsf() const noexcept { return mpeg25() ? 1 : ((bits & (1u << 19)) != 0 ? 0 : 1); }
    int bitrateIndex() const noexcept { return static_cast<int>((bits >> 12) & 15); }
    int padding() const noexcept { return static_cast<int>((bits >> 9) & 1); }
    int mode() const noexcept { return static_cast<int>((bits >> 6) & 3); }
    int modeExtension() const noexcept { return static_cast<int>((bits >> 4) & 3); }

    int samplesPerFrame() const noexcept { return layer() == 1 ? 384 : (layer() == 3 && lsf() != 0 ? 576 : 1152); }

    bool isIntensityStereo() const noexcept { return layer() == 3 && mode() == 1 && (modeExtension() & 1) != 0; }

    int frequency() const noexcept
    {
        constexpr std::array<int, 9> frequencies{44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
        const int index = static_cast<int>((bits >> 10) & 3) + (mpeg25() ? 6 : lsf() * 3);
        return frequencies[static_cast<std::size_t>(index)];
    }

    /// The bytes after the four of the header, as the reader counts them.
    int bodySize() const noexcept
    {
        constexpr int kbps[2][3][16]{
            {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
             {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
             {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
            {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
             {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
        const auto& rates = kbps[lsf()];
        const int rate = bitrateIndex();
        switch (layer()) {
        case 1: return ((rates[0][rate] * 12000) / frequency() + padding()) * 4 - 4;
        case 2: return (rates[1][rate] * 144000) / frequency() + padding() - 4;
        default: return (rates[2][rate] * 144000) / (frequency() << lsf()) + padding() - 4;
        }
    }
};

/// The reader's test for a header; once it has read a frame, only that frame's layer passes.
bool isValidHeader(std::uint32_t bits, int layerSoFar) noexcept
{
    const Header header{bits};
    return (bits & 0xffe00000u) == 0xffe00000u && header.layer() != 4 && (layerSoFar <= 0 || header.layer() == layerSoFar)
           && header.bitrateIndex() != 15 && ((bits >> 10) & 3) != 3 && (bits & 3) != 2;
}

std::uint8_t byteAt(std::span<const std::uint8_t> file, std::size_t at) noexcept
{
    return at < file.size() ? file[at] : 0;
}

std::optional<std::size_t> findHeader(std::span<const std::uint8_t> file, std::size_t from, int layerSoFar)
{
    std::uint32_t bits = 0;
    for (std::size_t n = 0; from + n < file.size() && n <= longestSearch; ++n) {
        bits = (bits << 8) | file[from + n];
        if (n >= 3 && isValidHeader(bits, layerSoFar))
            return from + n - 3;
    }
    return std::nullopt;
}

/// Where the reader goes on after a VBR tag at `at`, if it sees one there.
std::optional<std::size_t> pastVbrTag(std::span<const std::uint8_t> file, std::size_t at)
{
    std::array<std::uint8_t, vbrProbeBytes> probe{};
    for (std::size_t i = 0; i < probe.size(); ++i)
        probe[i] = byteAt(file, at + i);
    if (((probe[1] >> 1) & 3) != 1)
        return std::nullopt;
    const int type = (probe[1] >> 3) & 1, rateIndex = (probe[2] >> 2) & 3, mode = (probe[3] >> 6) & 3;
    constexpr int kbps[2][16]{{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
                              {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1}};
    constexpr int rates[3][4]{{22050, 24000, 16000, -1}, {44100, 48000, 32000, -1}, {11025, 12000, 8000, -1}};
    const int bitrate = kbps[type][(probe[2] >> 4) & 15];
    const int sampleRate = (probe[1] >> 4) == 0xe ? rates[2][rateIndex] : rates[type][rateIndex];
    const std::size_t tag = 4 + (type != 0 ? (mode != 3 ? 32 : 17) : (mode != 3 ? 17 : 9));
    const auto* name = probe.data() + tag;
    const bool isTag = std::equal(name, name + 4, "Xing") || std::equal(name, name + 4, "Info");
    if (!isTag)
        return std::nullopt;
    const int tagSize = ((type + 1) * 72000 * bitrate) / sampleRate;
    return at + static_cast<std::size_t>(std::max(tagSize, 1));
}

std::size_t pastId3Tag(std::span<const std::uint8_t> file)
{
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3' || file[4] == 0xff
        || ((file[6] | file[7] | file[8] | file[9]) & 0x80) != 0)
        return 0;
    const std::size_t length = (std::size_t{file[6]} << 21) | (std::size_t{file[7]} << 14)
                               | (std::size_t{file[8]} << 7) | std::size_t{file[9]};
    return std::min(file.size(), 10 + length);
}

/// Where the reader stands between two frames, and what it remembers.
struct Place {
    std::size_t at = 0;
    int layer = 0;          ///< the last header's layer, 0 before the first
    bool first = true;      ///< no frame read yet, since the start or a seek
    bool resyncing = true;  ///< bytes were skipped before the last header, so the reader looks for a VBR tag

    std::uint64_t key() const noexcept
    {
        return (std::uint64_t{at} << 4) | (static_cast<std::uint64_t>(layer) << 2) | (first ? 2u : 0u)
               | (resyncing ? 1u : 0u);
    }
};

} // namespace

bool mp3DecodesIntensityStereo(std::span<const std::uint8_t> file)
{
    std::vector<Place> open{{pastId3Tag(file), 0, true, true}};
    std::unordered_set<std::uint64_t> seen;
    while (!open.empty()) {
        Place place = open.back();
        open.pop_back();
        if (place.at >= file.size() || !seen.insert(place.key()).second)
            continue;

        const auto found = findHeader(file, place.at, place.layer);
        // A seek starts again at a header that was found, as on a fresh stream.
        if (found)
            open.push_back({*found, place.layer, true, true});
        if (place.first || place.resyncing) {
            if (const auto past = pastVbrTag(file, place.at)) {
                open.push_back({*past, place.layer, place.first, false});
                continue;
            }
        }
        if (!found)
            continue;

        const std::size_t at = *found;
        const Header header{(std::uint32_t{file[at]} << 24) | (std::uint32_t{byteAt(file, at + 1)} << 16)
                            | (std::uint32_t{byteAt(file, at + 2)} << 8) | std::uint32_t{byteAt(file, at + 3)}};
        const bool skipped = at > place.at;
        if (header.bitrateIndex() == 0) {
            // Free format: the reader gives up on this header, and a later read goes on after it.
            open.push_back({at + 4, header.layer(), place.first && !skipped, skipped});
            continue;
        }
        if (header.isIntensityStereo())
            return true;
        open.push_back({at + 4 + static_cast<std::size_t>(header.bodySize()), header.layer(), false, skipped});
    }
    return false;
}

Mp3Extent mp3Extent(std::span<const std::uint8_t> file)
{
    Mp3Extent extent;
    int layer = 0;
    for (auto at = findHeader(file, pastId3Tag(file), layer); at; at = findHeader(file, *at, layer)) {
        const Header header{(std::uint32_t{file[*at]} << 24) | (std::uint32_t{byteAt(file, *at + 1)} << 16) |
                            (std::uint32_t{byteAt(file, *at + 2)} << 8) | std::uint32_t{byteAt(file, *at + 3)}};
        // A free-format frame does not say where it ends.
        if (header.bitrateIndex() == 0)
            break;
        const std::size_t end = *at + 4 + static_cast<std::size_t>(header.bodySize());
        if (layer == 0) {
            if (end > file.size())
                break;
            extent.samplesPerFrame = header.samplesPerFrame();
            extent.tagged = pastVbrTag(file, *at).has_value();
        }
        if (layer != 0 || !extent.tagged)
            extent.samples += header.samplesPerFrame();
        // Many encoders leave the last frame short; it still counts, as the decoder makes the most of it.
        if (end >= file.size())
            break;
        layer = header.layer();
        at = end;
    }
    return extent;
}

} // namespace bt6::lib
