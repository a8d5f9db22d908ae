#include "sources/instrument/Instrument.h"

#include "core/bytes/Fnv1a.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Levels.h"
#include "format/Qub6File.h"
#include "format/Qub6SampleSource.h"
#include "sources/instrument/DetectorPreparation.h"
#include "sources/instrument/HeadRegistry.h"
#include "sources/instrument/LegacyLoad.h"
#include "sources/instrument/Qub6Load.h"
#include "sources/instrument/WholeSetDecoding.h"
#include "sources/legacy/LegacyQub.h"
#include "sources/legacy/LegacyTailReader.h"
#include "sources/readers/MemorySampleSource.h"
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

Instrument::LoadResult Instrument::fromQub6(const fmt::Qub6File& file, const std::string& path, int sampleRate)
{
    LoadResult streamed =
        sources::Qub6Load(file.model(), file.warnings(), path, sampleRate).streamFromFile(file.policy());
    if (streamed.code != LoadCode::MixedRates)
        return streamed;

    auto decoded = decodeWholeSet(path, file.policy());
    if (!decoded)
        return streamed;
    const auto source =
        std::make_shared<fmt::ResidentAudioSource>(std::move(*decoded), [path] { return decodeWholeSet(path); });
    return sources::Qub6Load(source->model(), file.warnings(), path, sampleRate).playFromMemory(source);
}

Instrument::LoadResult Instrument::fromResidentSource(std::shared_ptr<fmt::ResidentAudioSource> source,
                                                      const std::string& path, const std::string& sourcePath,
                                                      int sampleRate)
{
    if (!source)
        return {.error = "no decoded audio", .code = LoadCode::NoDecodedAudio};
    LoadResult result = sources::Qub6Load(source->model(), {}, path, sampleRate).playFromMemory(source);
    if (result.instrument) {
        result.instrument->sourcePath = sourcePath;
        result.instrument->shareHeads();
    }
    return result;
}

Instrument::LoadResult Instrument::fromLegacyQub(const fmt::LegacyQub& legacy, const std::string& path, int sampleRate)
{
    if (legacy.samples.empty())
        return {.error = "legacy qub has no samples", .code = LoadCode::NoSamples};
    if (!legacy.selection.valid)
        return {.error = "legacy qub selection index invalid", .code = LoadCode::SelectionInvalid};
    return sources::LegacyLoad(legacy, path, sampleRate).run();
}

fmt::Result<std::shared_ptr<fmt::MemorySampleSource>> Instrument::decodeWholeSet(const std::string& path,
                                                                                 const fmt::Qub6ReaderPolicy& policy)
{
    return sources::decodeWholeSet(path, policy);
}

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
    attackStarts.assign(static_cast<std::size_t>(sampleCount), 0);
    for (std::size_t i = 0; i < std::min(onsetRms.size(), heads.headCount()); ++i) {
        const auto attack = attackOf((*heads.headAudio)[i]);
        onsetRms[i] = attackRms(attack, rate);
        attackStarts[i] = std::max(detect::findOnsetStart(attack), 0);
    }
}

int Instrument::prepareDetector(detect::Al6& detector) const
{
    return sources::DetectorPreparation(*this).prepare(detector);
}

int Instrument::reconfigureDetector(detect::Al6& detector, const detect::DetectorSettings& settings) const
{
    return sources::DetectorPreparation(*this).reconfigure(detector, settings);
}

Instrument::DetectorSnapshotCache::Snapshot
Instrument::findDetectorSnapshot(const detect::DetectorSettings& settings) const
{
    return snapshots.find(settings, sampleCount);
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
