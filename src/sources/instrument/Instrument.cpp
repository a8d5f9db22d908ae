#include "sources/instrument/Instrument.h"

#include "core/bytes/Fnv1a.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Levels.h"
#include "format/Qub6SampleSource.h"
#include "sources/instrument/HeadRegistry.h"
#include "sources/legacy/LegacyTailReader.h"
#include "sources/readers/ResidentAudioSource.h"

#include <atomic>
#include <cmath>

namespace bt6 {
namespace {

std::vector<float> attackOf(const stream::Channels& head)
{
    const std::vector<float>&left = head.front(), &right = head[head.size() > 1 ? 1 : 0];
    std::vector<float> mono(std::min(left.size(), stream::attackFrames));
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * left[i] + 0.5f * right[i];
    return mono;
}

float attackRms(std::span<const float> attack, int rate)
{
    constexpr double windowSeconds = 0.015;
    const int window = std::max(1, static_cast<int>(rate * windowSeconds + 0.5));
    return dsp::rmsOfSpan(attack, detect::findOnsetStart(attack), window);
}

} // namespace

std::uint64_t Instrument::nextId() noexcept
{
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}

std::shared_ptr<stream::TailReader> Instrument::activeSource() const
{
    if (regionSource)
        return regionSource;
    if (streamSource)
        return streamSource;
    if (residentSource)
        return residentSource;
    return legacySource;
}

std::uint32_t Instrument::identityHash() const noexcept
{
    return std::max(core::Fnv1a32().addText(path).add(std::int32_t{sampleCount}).value(), 1u);
}

void Instrument::computeOverview()
{
    overviewBins.clear();
    if (sampleCount <= 0 || heads.reader == nullptr)
        return;
    const auto measured = std::span(peaks).first(std::min(peaks.size(), static_cast<std::size_t>(sampleCount)));
    const auto loudest =
        measured.empty() ? 0u : static_cast<std::uint32_t>(std::ranges::max_element(measured) - measured.begin());
    const stream::Retained retained(heads.reader);
    const std::uint64_t frames = heads.reader->numFrames(loudest);
    if (frames == 0 || heads.reader->numChannels(loudest) == 0)
        return;

    overviewSample = loudest;
    overviewBins.resize(overviewBinCount);
    stream::forEachBlock(*heads.reader, loudest, 0, frames, [&](std::uint64_t frame, const stream::Channels& block) {
        for (const float value : block.front()) {
            float& bin = overviewBins[frame++ * overviewBinCount / frames];
            bin = std::max(bin, std::min(std::abs(value), 1.0f));
        }
    });
}

void Instrument::measureOnsets()
{
    onsetRms.assign(static_cast<std::size_t>(sampleCount), 0.0f);
    soundStarts.assign(static_cast<std::size_t>(sampleCount), 0);
    for (std::size_t i = 0; i < std::min(onsetRms.size(), heads.headCount()); ++i) {
        const auto attack = attackOf((*heads.headAudio)[i]);
        onsetRms[i] = attackRms(attack, rate);
        soundStarts[i] = std::max(detect::findSoundStart(attack), 0);
    }
}

bool Instrument::shareHeads()
{
    if (!residentSource || path.empty() || !heads.headAudio)
        return false;
    const sources::SharedHeads own = heads.headAudio;
    heads.headAudio = sources::shareHeadAudio(path + '@' + std::to_string(heads.targetRate), own);
    return heads.headAudio != own;
}

} // namespace bt6
