#include "engine/bank/ArticulationClassifier.h"

#include "dsp/math/Levels.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr std::int64_t longestWindow = 16384;
constexpr double hatLookbackSeconds = 0.02;
/// An added hit may lie this much after its attack.
constexpr double attackSearchSeconds = 0.01;

// A tom pitch this near the kick's ring is sought again outside it, and the other peak taken if it has any weight.
constexpr float nearReferenceSemitones = 1.5f;
constexpr float leastExcludedSemitones = 2.0f;
constexpr float leastOutsidePower = 0.05f;

/// How much louder the toms' stem has to be than the kick's for a kick to count as ringing there.
constexpr double ringingEnergyRatio = 2.0;

} // namespace

std::int64_t measurePosition(const HitRecord& hit, const AnalysisGrid& grid) noexcept
{
    if (hit.windowPos >= 0)
        return hit.windowPos;
    return hit.alignShift > 0 ? hit.hitPos + hit.alignShift - grid.windowFrames() : hit.hitPos;
}

void ArticulationClassifier::prepare(const DetectorConfig& config)
{
    analyzer.prepare(config.analysisRate());
    analyzer.prepareTomPitchTables();
    scratch.assign(longestWindow, 0.0f);
    requests.clear();
    expectedTrackPos = latestKickAttack = -1;
    kickAttacks.clear();
    tomPitches = {};
    measuredTomReference = 0.0f;
}

void ArticulationClassifier::beginSegment(const ScanBlock& block, bool inKitMode, float hatSensitivity,
                                          const dsp::ArticulationModel* models) noexcept
{
    standing = block.trackPos < 0;
    if (standing || block.trackPos != expectedTrackPos)
        continuousSince = block.start;
    expectedTrackPos = block.toTrack(block.end());
    kitMode = inKitMode;
    analyzer.setSensitivity(hatSensitivity);
    analyzer.model = models;
}

std::int64_t ArticulationClassifier::samplesIn(double seconds) const noexcept
{
    return dsp::roundHalfUp(seconds * analyzer.rate());
}

std::span<const float> ArticulationClassifier::read(int lane, std::int64_t position, std::int64_t before,
                                                    std::int64_t after) noexcept
{
    const auto samples = std::span(scratch).first(static_cast<std::size_t>(std::min(before + after, longestWindow)));
    historyOf(lane).read(position, before, samples);
    return samples;
}

float ArticulationClassifier::measureHitFeature(int lane, std::int64_t position, bool remember) noexcept
{
    const auto& history = historyOf(lane);
    const auto after = std::min(history.samplesFrom(position), windowFor(lane));
    const auto lookback = lane == core::lanes::Hat ? samplesIn(hatLookbackSeconds) : ringBefore(lane, position);
    const auto before = std::min({history.samplesBefore(position), lookback, longestWindow - after});
    if (after <= 0 || before < 0)
        return -1.0f;

    const auto samples = read(lane, position, before, after);
    const float feature = analyzer.analyze(lane, samples, before);
    if (!(feature >= 0.0f))
        return -1.0f;
    if (lane == core::lanes::Hat && remember)
        allLanes[lane].noteOpenness(feature, position);
    return lane == core::lanes::Toms && kitMode ? refineTomPitch(feature, samples, before) : feature;
}

/// A tom's ring before it is read from the run of playback that the hit lies in: at a take's start nothing came
/// before, as in the track map, and after a loop's wrap or a jump what came before was other music. While the host
/// stands there is no run: the lane hears one stream, and reads as far back as it holds, wherever the blocks begin.
std::int64_t ArticulationClassifier::ringBefore(int lane, std::int64_t position) const noexcept
{
    const auto ring = dsp::HitAnalyzer::ringFor(analyzer.rate(), lane);
    if (standing || position < continuousSince)
        return ring;
    const auto& grid = allLanes[lane].history().grid();
    return std::min(ring, grid.toAnalysis(position) - grid.toAnalysis(continuousSince));
}

float ArticulationClassifier::refineTomPitch(float pitch, std::span<const float> samples,
                                             std::int64_t position) noexcept
{
    const float reference = measuredTomReference > 0.0f ? measuredTomReference : startingTomReference;
    if (pitch <= 0.0f || reference <= 0.0f || std::abs(12.0f * std::log2(pitch / reference)) > nearReferenceSemitones)
        return pitch;

    const double rate = analyzer.rate();
    const int length = static_cast<int>(std::ssize(samples) - position) - dsp::tomPitchDelay(rate);
    const auto mainLobeHz = static_cast<float>(2.0 * rate / length);
    const float leastRatio = std::exp2(leastExcludedSemitones / 12.0f);
    const auto other =
        dsp::measureTomPitchOutside(samples, position, rate, length, std::min(pitch - mainLobeHz, pitch / leastRatio),
                                    std::max(pitch + mainLobeHz, pitch * leastRatio), analyzer.tomPitchTables());
    return other.pitch > 0.0f && other.outPeakPower >= leastOutsidePower * other.inBandPower ? other.pitch : pitch;
}

void ArticulationClassifier::notePlannedHit(int lane, HitRecord& hit, std::int64_t windowEnd,
                                            std::int64_t planPosition) noexcept
{
    if (lane == core::lanes::Kick && kitMode)
        noteKickAttack(historyOf(lane).findAttack(windowEnd));
    if (!hasArticulations(lane) || hit.zoneValue >= 0.0f)
        return;

    auto& history = historyOf(lane);
    // A hi-hat's stem may carry the attack of a drum struck just before it.
    hit.windowPos = kitMode && lane == core::lanes::Hat ? history.findOwnAttack(windowEnd, static_cast<float>(analyzer.rate()))
                                                        : history.findAttack(windowEnd);
    const auto isSame = [&](const Request& request) { return request.result.editId == hit.editId; };
    if (hit.editId != 0 && allLanes[lane].chain.routing().enabled && std::ranges::none_of(requests, isSame))
        requests.push({{hit.editId, static_cast<std::uint8_t>(lane), planPosition}, windowEnd});
}

void ArticulationClassifier::classifyArticulations(const ScanBlock& block) noexcept
{
    if (kitMode)
        updateTomReference();
    for (const int lane : {core::lanes::Hat, core::lanes::Toms})
        if (allLanes[lane].hasInstrument())
            classifyLane(lane, block);
    answerRequests();
}

void ArticulationClassifier::classifyLane(int lane, const ScanBlock& block) noexcept
{
    using enum HitOrigin;
    auto& history = historyOf(lane);
    auto& hits = allLanes[lane].hits;

    hits.routeAwaited(block.start, [&](const HitRecord& hit) -> std::optional<float> {
        if (history.samplesFrom(hit.windowPos) < windowFor(lane))
            return std::nullopt;
        return measureHitFeature(lane, hit.windowPos, true);
    });

    hits.reroute(block, [&](HitRecord& hit) -> std::optional<float> {
        if (!allLanes[lane].chain.routesZones() || hit.zoneValue >= 0.0f || hit.origin == Midi)
            return std::nullopt;
        if (hit.origin == PreMapped || hit.origin == Map) {
            if (hit.mapHitPos >= 0 && hit.windowPos >= 0)
                hit.zoneValue2 = measureHitFeature(lane, hit.windowPos, false);
            return std::nullopt;
        }
        if (hit.windowPos < 0)
            hit.windowPos = history.findAttack(hit.hitPos);
        hit.windowPos = windowStart(lane, hit, hit.windowPos);
        return measureHitFeature(lane, hit.windowPos, true);
    });
}

/// An attack found where a slow stroke reaches half its peak may lie so far after the stroke that its window would
/// end after the hit starts, and the hit would be measured on what the host's blocks had brought by then. Where the
/// lane looks ahead a whole window past the stroke, the window instead ends where the hit starts, less the frames by
/// which the analysis signal trails the input below the input rate: it has come by then at any block size, and the hit
/// plays and is reported at its stroke with the zone that it measures. A sample that sounds some way into its file
/// starts that much before its stroke's sound; the window's end moves with it only as long as its start stays on the
/// stroke, not on the silence or the ring before it.
std::int64_t ArticulationClassifier::windowStart(int lane, const HitRecord& hit, std::int64_t attack) noexcept
{
    const auto& history = historyOf(lane);
    const auto& grid = history.grid();
    const auto latest = grid.fromAnalysis(grid.toAnalysis(hit.playPos - history.trail()) - windowFor(lane));
    const bool aheadHoldsWindow = hit.playPos + hit.sampleOnset - latest <= allLanes[lane].chain.scheduler.lookahead;
    return aheadHoldsWindow ? std::min(attack, latest) : attack;
}

void ArticulationClassifier::answerRequests() noexcept
{
    requests.eraseIf([this](Request& request) { return answer(request); });
}

/// False while the request has to wait.
bool ArticulationClassifier::answer(Request& request) noexcept
{
    const int lane = request.result.lane;
    const auto& history = historyOf(lane);
    const auto search = samplesIn(attackSearchSeconds);
    const auto after = dsp::HitAnalyzer::lengthFor(analyzer.rate(), core::lanes::Toms) - search + dsp::captureLength;
    auto before = search + (lane == core::lanes::Hat ? samplesIn(hatLookbackSeconds) : 0);
    if (before + after > longestWindow || history.samplesBefore(request.position) < before ||
        request.position - before * history.grid().decimation < continuousSince)
        return true;
    // A tom's ring before it is read where the history still holds it, from the same run of playback.
    const auto ringSince = (request.position - continuousSince) / history.grid().decimation;
    before = std::min({before + dsp::HitAnalyzer::ringFor(analyzer.rate(), lane), longestWindow - after,
                       history.samplesBefore(request.position), ringSince});
    if (history.samplesFrom(request.position) < after)
        return false;

    request.result.value = analyzer.alignToAttack(lane, read(lane, request.position, before, after), before);
    if (request.result.value >= 0.0f)
        opennessResults.push(request.result);
    return true;
}

void ArticulationClassifier::noteKickAttack(std::int64_t position) noexcept
{
    if (position > latestKickAttack && allLanes[core::lanes::Toms].hasInstrument()) {
        latestKickAttack = position;
        kickAttacks.push(position);
    }
}

void ArticulationClassifier::updateTomReference() noexcept
{
    auto& kick = historyOf(core::lanes::Kick);
    const auto& toms = historyOf(core::lanes::Toms);
    for (const auto& hit : allLanes[core::lanes::Kick].hits.all())
        if (hit.origin != HitOrigin::Midi && hit.origin != HitOrigin::PreMapped)
            noteKickAttack(hit.windowPos >= 0 ? hit.windowPos : kick.findAttack(hit.hitPos));

    kickAttacks.eraseIf([&](std::int64_t position) {
        if (std::min(kick.samplesBefore(position), toms.samplesBefore(position)) < 0)
            return true;
        if (std::min(kick.samplesFrom(position), toms.samplesFrom(position)) < windowFor(core::lanes::Toms))
            return false;
        compareWithKick(position);
        return true;
    });
}

void ArticulationClassifier::compareWithKick(std::int64_t position) noexcept
{
    const double rate = analyzer.rate();
    const auto available = std::min({historyOf(core::lanes::Kick).samplesFrom(position),
                                     historyOf(core::lanes::Toms).samplesFrom(position),
                                     dsp::HitAnalyzer::lengthFor(rate, core::lanes::Toms)});
    const int delay = dsp::tomPitchDelay(rate);
    const int length = static_cast<int>(available) - delay;
    const auto energyOf = [&](int lane) {
        return dsp::sumOfSquares(read(lane, position, 0, available).subspan(delay));
    };
    const auto pitchOf = [&](int lane) {
        return dsp::measureTomPitch(read(lane, position, 0, available), 0, rate, length, analyzer.tomPitchTables());
    };

    const double kickEnergy = energyOf(core::lanes::Kick);
    const float tomPitch =
        energyOf(core::lanes::Toms) >= ringingEnergyRatio * kickEnergy ? pitchOf(core::lanes::Toms) : 0.0f;
    tomPitches.add(tomPitch, tomPitch > 0.0f ? pitchOf(core::lanes::Kick) : 0.0f);
    tomPitches.update();
    if (tomPitches.agreed() > 0.0f)
        measuredTomReference = tomPitches.agreed();
}

} // namespace bt6::engine
