/*
 * Hashes the columns around a position as coarse classes of level and novelty, each relative to
 * the greatest in the window. A first pass finds those two maxima and a second one hashes against
 * them, so small differences between playbacks often fall into the same class.
 */
#include "map/hits/LaneFingerprint.h"

#include "core/bytes/Fnv1a.h"
#include "dsp/math/Rounding.h"

#include <cmath>

namespace bt6::map {
namespace {

constexpr double reachSeconds = 0.025;
constexpr float quietestLevel = 1.0e-6f;
constexpr float silenceDb = -90.0f;
constexpr float dbPerStep = 3.0f;
constexpr long levelSteps = 20;

float levelDb(const FeatureColumn& column) noexcept
{
    return 20.0f * std::log10(std::max(quietestLevel, column.level));
}

std::uint8_t levelClass(const FeatureColumn& column, float loudestDb) noexcept
{
    // Steps of 3 dB below the loudest column, from 20 down to 0: 7 dB below rounds to -2 and gives
    // 18, and 60 dB or more below gives 0.
    const long step = std::lround((levelDb(column) - loudestDb) / dbPerStep);
    return static_cast<std::uint8_t>(std::clamp(step, -levelSteps, 0L) + levelSteps);
}

std::uint8_t noveltyClass(const FeatureColumn& column, float greatest) noexcept
{
    if (greatest <= 0.0f)
        return 0;
    return column.novelty >= 0.5f * greatest ? 2 : column.novelty >= 0.1f * greatest ? 1 : 0;
}

} // namespace

std::uint64_t laneFingerprint(ColumnView columns, std::int64_t position, int rate, int factor) noexcept
{
    const int analysisRate = rate / std::max(factor, 1);
    const std::int64_t reach = std::max(std::lround(analysisRate * reachSeconds / dsp::hopLength), 1L);
    const auto centre = dsp::floorDivide(position, columnFrames(factor));
    // Columns outside the track count as default ones, so a window at either end hashes as many
    // columns as any other of its reach.
    const auto at = [&](std::int64_t index) {
        return index >= 0 && index < std::ssize(columns) ? columns[static_cast<std::size_t>(index)] : FeatureColumn();
    };

    float greatestNovelty = 0.0f;
    float loudestDb = levelDb({});
    for (auto index = centre - reach; index <= centre + reach; ++index) {
        greatestNovelty = std::max(greatestNovelty, at(index).novelty);
        loudestDb = std::max(loudestDb, levelDb(at(index)));
    }
    if (loudestDb < silenceDb)
        return 0;

    core::Fnv1a64 hash;
    hash.add(static_cast<std::uint8_t>(reach));
    for (auto index = centre - reach; index <= centre + reach; ++index)
        hash.add(levelClass(at(index), loudestDb)).add(noveltyClass(at(index), greatestNovelty));
    // 0 is kept for silence, so a hash that happens to be 0 becomes 1.
    return std::max<std::uint64_t>(hash.value(), 1);
}

} // namespace bt6::map
