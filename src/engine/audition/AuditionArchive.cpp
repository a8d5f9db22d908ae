/*
 * Stores stereo audio for several sources in one temporary file, cut into pages that are handed
 * out as positions are first written. Each source maps its page numbers to file offsets, and its
 * separate list of ranges decides what `read` may return. Writing and reading share one stream, so
 * `lastWriteEnd` remembers whether the next write can go on without a seek.
 */
#include "engine/audition/AuditionArchive.h"

#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace bt6::engine {
namespace {

constexpr std::int64_t pageFrames = 4096;
// Two floats make 8 bytes, so a page of 4096 frames takes 32768 bytes.
constexpr std::int64_t frameBytes = 2 * sizeof(float);
/// 8 GiB.
constexpr std::int64_t maxPages = 262144;
constexpr std::size_t streamBufferBytes = 65536;
constexpr std::int64_t wholeSourceTag = 1;

bool isSource(int source) noexcept
{
    return source >= 0 && source < auditionSources;
}

/// Hands `transfer` the interleaved samples from `position` on, a page's share at a time, until it fails.
template <class Sample, class Transfer>
bool byPages(std::int64_t position, std::span<Sample> samples, Transfer transfer)
{
    while (!samples.empty()) {
        // From position 4000, 200 frames go as 96 up to the page's end and then 104. The span must
        // hold whole frames: a single leftover sample would give 0 frames, and the loop would not
        // advance.
        const std::int64_t frames = std::min(pageFrames - position % pageFrames, std::ssize(samples) / 2);
        if (!transfer(position, samples.first(static_cast<std::size_t>(2 * frames))))
            return false;
        position += frames;
        samples = samples.subspan(static_cast<std::size_t>(2 * frames));
    }
    return true;
}

/// The sample, or +0 where it is infinite or NaN; without a branch, so that a run of them fills a vector.
float finiteOrZero(float sample) noexcept
{
    constexpr std::uint32_t infinityBits = 0x7f800000;
    const auto bits = std::bit_cast<std::uint32_t>(sample);
    // An exponent with every bit set marks infinity or NaN; the mask is then 0 and leaves +0.
    const std::uint32_t keep = (bits & infinityBits) != infinityBits ? ~0u : 0u;
    return std::bit_cast<float>(bits & keep);
}

} // namespace

// Every playing block passes through it, so it is also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void interleaveFinite(const float* left, const float* right, std::span<float> interleaved, bool knownSilent) noexcept
{
    const std::size_t frames = interleaved.size() / 2;
    // Silence, the commonest input between hits, is its own interleaving.
    if (knownSilent || (dsp::isPositiveZero({left, frames}) && dsp::isPositiveZero({right, frames}))) {
        std::ranges::fill(interleaved.first(2 * frames), 0.0f);
        return;
    }
    // Runs of a fixed length, which the compiler works through as vectors.
    constexpr std::size_t run = 8;
    // Of 20 frames, 16 go through the fixed runs and the last 4 through the loop below.
    const std::size_t whole = frames / run * run;
    float* out = interleaved.data();
    for (std::size_t start = 0; start < whole; start += run)
        for (std::size_t i = start; i < start + run; ++i) {
            out[2 * i] = finiteOrZero(left[i]);
            out[2 * i + 1] = finiteOrZero(right[i]);
        }
    for (std::size_t i = whole; i < frames; ++i) {
        out[2 * i] = finiteOrZero(left[i]);
        out[2 * i + 1] = finiteOrZero(right[i]);
    }
}

AuditionArchive::AuditionArchive() : streamBuffer(streamBufferBytes)
{
    const std::string path = fs::makeTempFile("bt6");
    // Without a file `accepts` refuses everything, so writes and reads just return false.
    if (path.empty())
        return;
    file = fs::openUtf8(path, "r+b");
    // Without a name, the file goes when it is closed, even by a crash.
    fs::removeFile(path);
    // `setvbuf` has to come before any other operation on the stream, which uses this memory until
    // it is closed.
    if (file)
        std::setvbuf(file.get(), streamBuffer.data(), _IOFBF, streamBuffer.size());
}

bool AuditionArchive::accepts(int source, std::int64_t start, std::int64_t frames) const noexcept
{
    // Compared by subtraction, since `start + frames`, which the callers compute next, could
    // overflow.
    return file && isSource(source) && start >= 0 && frames >= 1 &&
           start <= std::numeric_limits<std::int64_t>::max() - frames;
}

bool AuditionArchive::write(int source, std::int64_t start, std::span<const float> interleaved, std::int64_t tag)
{
    const std::int64_t frames = std::ssize(interleaved) / 2;
    if (!accepts(source, start, frames))
        return false;
    Source& target = sources[source];
    const core::Range range{start, start + frames};
    // Forgotten before the first byte is written: if a later piece fails, the half-replaced
    // stretch reads as missing, not as a mixture of old and new.
    target.ranges.erase(range);
    if (!byPages(start, interleaved.first(static_cast<std::size_t>(2 * frames)),
                 [&](std::int64_t position, auto piece) { return writePiece(target, position, piece); }))
        return false;
    full |= !target.ranges.add({range, tag});
    return true;
}

bool AuditionArchive::writePiece(Source& source, std::int64_t position, std::span<const float> samples)
{
    auto page = source.pages.find(position / pageFrames);
    if (page == source.pages.end()) {
        // The limit stops new pages only; positions on a page that the source already has can
        // still be overwritten.
        if (pageCount == maxPages) {
            full = true;
            return false;
        }
        // Offsets follow the order of first use across all sources, so the third page handed out
        // starts at byte 65536, and a source's neighbouring pages may lie apart in the file.
        page = source.pages.emplace(position / pageFrames, pageCount++ * pageFrames * frameBytes).first;
    }

    const std::int64_t offset = page->second + position % pageFrames * frameBytes;
    // Emptied before the attempt, so after a failed seek or write the next piece seeks again.
    const bool inPlace = std::exchange(lastWriteEnd, std::nullopt) == offset;
    if (!inPlace && std::fseek(file.get(), offset, SEEK_SET) != 0)
        return false;
    if (std::fwrite(samples.data(), sizeof(float), samples.size(), file.get()) != samples.size())
        return false;
    lastWriteEnd = offset + static_cast<std::int64_t>(samples.size_bytes());
    return true;
}

bool AuditionArchive::writeWhole(int source, const float* left, const float* right, std::int64_t frames,
                                 const std::atomic<bool>* cancel)
{
    if (left == nullptr || right == nullptr || frames <= 0)
        return false;
    std::vector<float> page;
    // Starts fall on page boundaries, so each `write` touches one page: 10000 frames go as 4096,
    // 4096 and 1808.
    for (std::int64_t start = 0; start < frames; start += pageFrames) {
        page.resize(static_cast<std::size_t>(2 * std::min(pageFrames, frames - start)));
        interleaveFinite(left + start, right + start, page);
        if ((cancel != nullptr && *cancel) || !write(source, start, page, wholeSourceTag))
            return false;
    }
    // Set after the last page, because `read` pads with silence past this length. A cancelled or
    // failed run leaves it as it was, while the pages already written stay listed.
    sources[source].completeLength = frames;
    return true;
}

bool AuditionArchive::read(int source, std::int64_t start, std::int64_t frames, std::vector<float>& out)
{
    out.clear();
    if (!accepts(source, start, frames) || frames > maxReadFrames)
        return false;
    const Source& from = sources[source];
    const auto range = from.ranges.containing(start);
    if (!range)
        return false;

    // If the range ends at 1000, asking for 400 frames from 900 yields 100. When 1000 is also the
    // source's complete length, the result is filled up with zeros to 400 frames; otherwise it
    // stays short.
    const std::int64_t stored = std::min(frames, range->end - start);
    out.resize(static_cast<std::size_t>(2 * stored));
    if (!byPages(start, std::span(out),
                 [&](std::int64_t position, auto piece) { return readPiece(from, position, piece); }))
        out.clear();
    else if (start + stored == from.completeLength)
        out.resize(static_cast<std::size_t>(2 * frames));
    return !out.empty();
}

bool AuditionArchive::readPiece(const Source& source, std::int64_t position, std::span<float> samples)
{
    // Reading moves the stream's position, and C requires a seek between reading and writing, so
    // the next write must not continue in place.
    lastWriteEnd.reset();
    const auto page = source.pages.find(position / pageFrames);
    return page != source.pages.end() &&
           std::fseek(file.get(), page->second + position % pageFrames * frameBytes, SEEK_SET) == 0 &&
           std::fread(samples.data(), sizeof(float), samples.size(), file.get()) == samples.size();
}

void AuditionArchive::eraseRange(int source, std::int64_t start, std::int64_t end)
{
    // Drops the range from the list alone; the pages stay with the source and are used again when
    // those positions are rewritten.
    if (isSource(source))
        sources[source].ranges.erase({start, end});
}

std::vector<TaggedRange> AuditionArchive::listRanges(int source, std::int64_t from, std::int64_t to) const
{
    return isSource(source) ? sources[source].ranges.overlapping({from, to}) : std::vector<TaggedRange>{};
}

} // namespace bt6::engine
