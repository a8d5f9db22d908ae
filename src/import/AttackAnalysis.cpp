/*
 * Finds where a sample's attack starts, measures levels from there and keeps the main result as an
 * extra of the sample's entry. The stored record repeats the audio's hash, format and playback
 * region. Reading encodes the record again from the present entry and compares the bytes, so a
 * change to any of these gives an unmeasured analysis instead of a stale level.
 */
#include "import/AttackAnalysis.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "format/cbor/Reader.h"
#include "format/cbor/Writer.h"

namespace bt6::lib {
namespace {

// The 11 items are the version, the flag, the level, the position, the hash and the six values of
// `shapeOf`; this must agree with what `encode` writes.
constexpr std::uint64_t analysisKey = 1002, analysisItems = 11;

/// Longer than a kick's period, so that the level does not depend on its phase.
constexpr double attackSeconds = 0.03;
constexpr double bodySeconds = 0.15;

double toDb(float level)
{
    return dsp::gainToDb(static_cast<double>(level), Analysis::absent);
}

/// What an analysis was measured on, beside the audio's hash.
std::array<std::uint64_t, 6> shapeOf(const fmt::SmplEntry& entry)
{
    // A missing field counts as its default, so an entry without a rate matches one that states
    // 44100.
    const std::uint64_t frames = entry.frames.value_or(0);
    return {entry.rate.value_or(44100),       entry.bits.value_or(16),
            entry.channels.value_or(1),       frames,
            entry.playback_start.value_or(0), entry.playback_end.value_or(frames)};
}

// The entry must have its `plain_hash`; both ways here check that first.
fmt::Bytes encode(const fmt::SmplEntry& entry, bool hasLevel, double level, std::uint64_t position)
{
    fmt::cbor::Writer writer;
    writer.beginArray(analysisItems);
    writer.writeUnsigned(Analysis::currentVersion);
    writer.writeBool(hasLevel);
    writer.writeFloat(level);
    writer.writeUnsigned(position);
    writer.writeBytes(*entry.plain_hash);
    for (const std::uint64_t value : shapeOf(entry))
        writer.writeUnsigned(value);
    return writer.take();
}

/// The encoding is canonical, so the rest of the record matches the entry exactly when it encodes to the same bytes.
fmt::Result<Analysis> decode(const fmt::SmplEntry& entry, const fmt::Bytes& stored)
{
    fmt::cbor::Reader reader{stored};
    BT6_TRY(reader.enterArray());
    // The version is not kept, as the byte comparison below turns down a record with any but the
    // current one.
    BT6_TRY(reader.readUnsigned());
    BT6_TRY_VALUE(hasLevel, reader.readBool());
    BT6_TRY_VALUE(level, reader.readFloat());
    BT6_TRY_VALUE(position, reader.readUnsigned());

    const auto [rate, bits, channels, frames, start, end] = shapeOf(entry);
    // The region's end is exclusive: with a region of 100 to 500, position 499 passes and 500 does
    // not. Silence has no attack to place.
    const bool inRegion = !hasLevel || (start <= position && position < end);
    if (!std::isfinite(level) || !inRegion || encode(entry, hasLevel, level, position) != stored)
        return Analysis{};
    return Analysis{
        .measured = true, .hasLevel = hasLevel, .level = hasLevel ? level : Analysis::absent, .position = position};
}

} // namespace

Analysis measureAttack(std::span<const float> interleaved, int channels, int sampleRate, trim::FrameRange region,
                       const std::function<bool()>& cancelled)
{
    const auto stride = static_cast<std::size_t>(channels);
    // The channel count is tested before the division, which would otherwise divide by zero.
    if ((cancelled && cancelled()) || channels < 1 || sampleRate < 1 || region.first >= region.end ||
        region.end > interleaved.size() / stride)
        return {.failed = true};

    // Interleaved, so that channels in opposite phase do not cancel.
    const auto values = interleaved.subspan(region.first * stride, (region.end - region.first) * stride);
    const int attack = detect::findOnsetStart(values);
    // No onset means silence, which is a valid result without a level, not a failure.
    if (attack < 0)
        return {.measured = true};

    // The onset is an index into interleaved values: in stereo, value 7 lies in frame 3, and
    // measuring starts at value 6 to keep the channels aligned.
    const int attackFrame = attack / channels;
    const auto rmsDb = [&](double seconds) {
        // At 48000 Hz, 0.03 seconds are 1440 frames, or 2880 stereo values; a very low rate still
        // gets one frame.
        return toDb(dsp::rmsOfSpan(values, attackFrame * channels,
                                   std::max(1, static_cast<int>(seconds * sampleRate)) * channels));
    };
    const double level = rmsDb(attackSeconds);
    if (!std::isfinite(level))
        return {.failed = true};
    return {.measured = true,
            .hasLevel = true,
            .level = level,
            .position = region.first + static_cast<unsigned>(attackFrame),
            .peakDb = toDb(dsp::peakAbs(values)),
            .bodyDb = rmsDb(bodySeconds),
            .wholeDb = toDb(dsp::rmsOfSpan(values, 0, static_cast<int>(values.size())))};
}

void writeAnalysisKey(fmt::SmplEntry& entry, const Analysis& analysis)
{
    // Removed first, so an analysis that cannot be stored leaves no older one behind.
    fmt::eraseExtra(entry.extras, analysisKey);
    // Silence is stored with level 0.0, since `decode` turns down the infinite `absent`; reading
    // restores it from the flag.
    if (analysis.isValid() && entry.plain_hash && (!analysis.hasLevel || std::isfinite(analysis.level)))
        fmt::setExtra(entry.extras, analysisKey,
                      encode(entry, analysis.hasLevel, analysis.hasLevel ? analysis.level : 0.0, analysis.position));
}

Analysis readAnalysisKey(const fmt::SmplEntry& entry)
{
    const fmt::MetaEntry* stored = fmt::findExtra(entry.extras, analysisKey);
    if (stored == nullptr || !entry.plain_hash)
        return {};
    const auto analysis = decode(entry, stored->value);
    // A record that cannot be parsed counts as not measured, just like one that no longer matches.
    return analysis ? *analysis : Analysis{};
}

} // namespace bt6::lib
