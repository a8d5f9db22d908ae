#include "map/redetect/FrameDetection.h"

#include "core/FixedList.h"
#include "dsp/detect/SlidingMedian.h"
#include "dsp/detect/spectral/CandidateJudge.h"

#include <cmath>
#include <utility>

namespace bt6::map {
namespace {

using dsp::CandidateGate;
using dsp::OnsetCandidate;

constexpr float shortestRetriggerMs = 20.0f;
constexpr std::int64_t warmUpMs = 1200;
constexpr std::int64_t columnsInWindow = dsp::captureLength / dsp::hopLength;

/// From the column in which a peak is reported to the last of its window, where it is judged.
constexpr std::int64_t columnsToDecision = 2;

std::int64_t stepOf(const DetectionRunSettings& settings) noexcept
{
    return std::max(settings.step, 1);
}

float analysisRateOf(const DetectionRunSettings& settings) noexcept
{
    return static_cast<float>(settings.sampleRate / stepOf(settings));
}

/// In analysis samples.
float retriggerOf(const DetectionRunSettings& settings) noexcept
{
    return std::max(shortestRetriggerMs, settings.retriggerMs) / 1000.0f * analysisRateOf(settings);
}

/// What a run is asked for.
struct Run {
    ColumnView columns;
    Range range;
    const DetectionRunSettings& settings;
    std::uint32_t tag;
    std::uint8_t lane;

    const FeatureColumn& at(std::int64_t column) const noexcept { return columns[static_cast<std::size_t>(column)]; }
    bool isMarked(std::int64_t column, FeatureColumn::Mark mark) const noexcept { return at(column).marks & mark; }

    /// Those of the range, the ones before it that settle the detector, and `extra` more.
    Range columnsToWalk(std::int64_t extra) const noexcept
    {
        const auto width = columnFrames(settings.step);
        const auto warmUp = settings.sampleRate / stepOf(settings) * warmUpMs / 1000;
        const auto lead = (warmUp + dsp::hopLength - 1) / dsp::hopLength + columnsInWindow;
        const Range wanted{std::max<std::int64_t>(range.start, 0) / width - lead, range.end / width + extra};
        return wanted.intersection({0, std::ssize(columns)});
    }

    /// Of the columns up to `last`.
    float largest(float FeatureColumn::*field, std::int64_t last, std::int64_t count) const noexcept
    {
        float value = 0.0f;
        for (auto column = std::max<std::int64_t>(0, last - count + 1); column <= last; ++column)
            value = std::max(value, at(column).*field);
        return value;
    }

    Hit hitAt(std::int64_t position, float level) const noexcept
    {
        return {.position = position, .velocity = std::min(level, 1.0f), .strength = level, .tag = tag, .lane = lane};
    }
};

/// The onset tracker's picking and judging, on columns in place of hops. It counts in analysis samples.
class FrameDetector {
public:
    explicit FrameDetector(const Run& detectionRun) noexcept : run(detectionRun)
    {
        gate.floor = settings.threshold;
        gate.rate = analysisRateOf(settings);
        gate.learning = true;
    }

    DetectionResult detect()
    {
        const Range columns = run.columnsToWalk(columnsToDecision + 1);
        for (column = columns.start; column < columns.end; ++column) {
            pick();
            if (onset && onset->due == now())
                decideOnset(*std::exchange(onset, std::nullopt));
            if (!weak.empty() && weak.front().due == now())
                decideWeakCandidate();
        }
        return std::move(result);
    }

private:
    std::int64_t now() const noexcept { return (column + 1) * dsp::hopLength - 1; }

    void pick()
    {
        const float novelty = run.at(column).novelty;
        if (onset)
            onset->second = std::max(onset->second, novelty);
        for (auto& candidate : weak)
            candidate.second = std::max(candidate.second, novelty);

        const auto peak = picker.push(novelty);
        if (!peak.isPeak)
            return;
        const bool standsOut =
            !options.ratioGate || settings.detail <= engine::detailOffset || settings.detail < peak.strength;
        const bool findsAgain = standsOut && !onset && findsLastAgain();
        const bool triggers = standsOut && (now() >= nextAllowed || findsAgain);

        // The gate learns from the peaks that pass at the least detail, so that detail changes no other hit.
        const bool teaches = learnsApart && now() >= nextStrict;

        if (options.weakCandidates && standsOut && !triggers && now() >= weakAllowed)
            weak.push(candidateHere());
        const bool opens = !onset && (triggers || teaches);
        if (opens) {
            onset = candidateHere();
            onset->normal = triggers;
            onset->strict = learnsApart ? teaches : triggers;
            onsetFindsAgain = triggers && findsAgain;
        }
        if (const auto position = now() * stepOf(settings); standsOut && !(opens && triggers) && isWanted(position))
            result.suppressed.push_back({position, run.at(column).level});
    }

    /// A ring that swells before the next stroke can take the onset search when the stroke's attack comes late in its
    /// window: the hit is then placed on the swell, and the stroke is picked again with its own attack. A peak whose
    /// attack comes within the retrigger time after the last hit's, no later than that hit's loudest column from its
    /// attack on, is that stroke found again; it replaces the hit where it passes. The columns place the attacks and
    /// that loudest sound to a column, as the tracker places them to a sample.
    bool findsLastAgain() const noexcept
    {
        if (!lastStroke)
            return false;
        const auto onset = attackOf(column);
        return onset > lastStroke->onset && (onset - lastStroke->onset) * dsp::hopLength < retrigger &&
               onset <= lastStroke->loudest;
    }

    /// Where the novelty begins its climb to the peak that the picker reports in `picked`: the largest of that column
    /// and the two before it, as the picker reports a peak two columns late.
    std::int64_t riseStart(std::int64_t picked) const noexcept
    {
        auto start = std::max<std::int64_t>(picked, 0);
        for (auto each = start - 1; each >= std::max<std::int64_t>(picked - columnsToDecision, 0); --each)
            if (run.at(each).novelty > run.at(start).novelty)
                start = each;
        const auto earliest = std::max<std::int64_t>(start - columnsInWindow + 1, 0);
        while (start > earliest && run.at(start - 1).novelty < run.at(start).novelty)
            --start;
        return start;
    }

    /// Where the sound of the peak reported in `picked` begins: from its rise on, the first column that reaches a share
    /// of the loudest one up to now, as the tracker's onset search takes the attack.
    std::int64_t attackOf(std::int64_t picked) const noexcept
    {
        constexpr float attackShare = 0.5f;
        const auto rise = riseStart(picked);
        const float reached = attackShare * run.at(loudestSince(rise)).level;
        auto attack = rise;
        while (attack < column && run.at(attack).level < reached)
            ++attack;
        return attack;
    }

    /// The loudest column from `first` to the current one.
    std::int64_t loudestSince(std::int64_t first) const noexcept
    {
        auto loudest = column;
        for (auto each = column; each >= std::max<std::int64_t>(first, 0); --each)
            if (run.at(each).level >= run.at(loudest).level)
                loudest = each;
        return loudest;
    }

    OnsetCandidate candidateHere() const noexcept
    {
        constexpr int recentColumns = 3;

        const float novelty = run.at(column).novelty;
        const bool keepsRecent = options.prePeak && run.isMarked(column, FeatureColumn::PrePeak);
        return {.due = now() + columnsToDecision * dsp::hopLength,
                .strength = novelty,
                .second = novelty,
                .recent =
                    keepsRecent ? run.largest(&FeatureColumn::novelty, column, recentColumns) : CandidateGate::notKept,
                .peakStrength = run.at(std::max<std::int64_t>(column - columnsToDecision, 0)).novelty};
    }

    CandidateGate::Verdict judge(const OnsetCandidate& candidate) noexcept
    {
        const auto verdict =
            gate.judge({.peak = run.largest(&FeatureColumn::level, column, columnsInWindow),
                        .strength = candidate.strength,
                        .position = candidate.due,
                        .second = candidate.second,
                        .recent = candidate.recent,
                        .risesOverRecent = options.prePeak && run.isMarked(column, FeatureColumn::StrongNeighbour),
                        .risesOverHistory = options.quietRescue && run.isMarked(column, FeatureColumn::Quiet),
                        .peakStrength = candidate.peakStrength,
                        .likeness = run.isMarked(column, FeatureColumn::OtherDrum) ? 0.0f : CandidateGate::notKept});
        gate.hear(candidate.due, verdict.level);
        return verdict;
    }

    bool isForced(const CandidateGate::Verdict& verdict) const noexcept
    {
        return !verdict.accepted() && verdict.reason != dsp::CandidateClass::BelowFloor && options.forceMarked &&
               run.isMarked(column, FeatureColumn::Forced);
    }

    void decideOnset(const OnsetCandidate& candidate)
    {
        const auto verdict = judge(candidate);
        const bool forced = isForced(verdict);
        if (!verdict.accepted() && !forced)
            return;

        if (candidate.strict) {
            nextStrict = now() + retrigger;
            gate.learn(now(), verdict.level, forced ? 0.0f : candidate.peakStrength,
                       forced ? CandidateGate::notKept : candidate.recent);
        }
        if (candidate.normal) {
            nextAllowed = now() + retrigger;
            if (std::exchange(onsetFindsAgain, false))
                std::erase_if(result.hits, [&](const Hit& hit) { return hit.position == lastStroke->position; });
            emit(verdict);
            const auto onset = attackOf(column - columnsToDecision);
            lastStroke =
                Stroke{hitPositionOfPeak(column - columnsToDecision, settings.step), onset, loudestSince(onset)};
        }
    }

    void decideWeakCandidate()
    {
        const auto verdict = judge(weak.front());
        weak.erase(weak.begin());
        if (verdict.accepted() || isForced(verdict))
            emit(verdict);
    }

    void emit(const CandidateGate::Verdict& verdict)
    {
        weakAllowed = now() + static_cast<std::int64_t>(shortestRetriggerMs / 1000.0f * gate.rate);
        if (const auto position = hitPositionOfPeak(column - columnsToDecision, settings.step); isWanted(position))
            result.hits.emplace_back(run.hitAt(position, verdict.level)).set(Hit::Flagged, verdict.retested);
    }

    bool isWanted(std::int64_t position) const noexcept
    {
        return run.range.contains(position) && !(options.maskedFrames && run.isMarked(column, FeatureColumn::Masked));
    }

    /// An emitted hit, as the next peak is judged against it; in columns.
    struct Stroke {
        std::int64_t position = 0;
        std::int64_t onset = 0;
        std::int64_t loudest = 0;
    };

    const Run& run;
    const DetectionRunSettings& settings = run.settings;
    const DetectionOptions& options = settings.options;
    const bool learnsApart = options.ratioGate && settings.enabled;
    const std::int64_t retrigger = static_cast<std::int64_t>(retriggerOf(settings));

    dsp::SlidingMedian picker{options.ratioGate ? engine::detailOffset : settings.detail};
    CandidateGate gate;
    std::int64_t column = 0;
    std::optional<OnsetCandidate> onset;
    bool onsetFindsAgain = false;
    std::optional<Stroke> lastStroke;
    core::FixedList<OnsetCandidate, 4> weak; ///< peaks inside the retrigger window
    std::int64_t nextAllowed = 0;
    std::int64_t nextStrict = 0;
    std::int64_t weakAllowed = 0;
    DetectionResult result;
};

/// Adds the candidates that a drum model has left in the columns.
void pickFramePeaks(const Run& run, DetectionResult& result)
{
    const auto leastDetail = quantizeUnit(engine::unscaledDetail(run.settings.detail));
    const auto fromOnsets = std::ssize(result.hits);
    std::optional<std::int64_t> lastHit;

    const Range columns = run.columnsToWalk(1);
    float loudest = 0.0f;
    for (auto column = columns.start; column < columns.end; ++column) {
        const FeatureColumn& features = run.at(column);
        if (!run.isMarked(column, FeatureColumn::Candidate))
            continue;
        loudest = std::max(loudest, features.candidateValue);
        if (features.candidateDetail < leastDetail ||
            features.candidateValue < dsp::floorOf(run.settings.threshold, loudest) + 1e-10f)
            continue;

        const auto index = column * dsp::hopLength + features.candidateOffset;
        const bool isHit = !lastHit || static_cast<float>(index - *lastHit) >= retriggerOf(run.settings);
        if (isHit)
            lastHit = index;

        const auto position = index * stepOf(run.settings);
        if (run.range.contains(position) && isHit)
            result.hits.push_back(run.hitAt(position, features.candidateValue));
        else if (run.range.contains(position))
            result.suppressed.push_back({position, features.candidateValue});
    }
    std::ranges::inplace_merge(result.hits, result.hits.begin() + fromOnsets, {}, &Hit::position);
}

} // namespace

DetectionRunSettings makeDetectionRunSettings(engine::EnvelopeSettings profile, int rate, int step,
                                              DetectionOptions options) noexcept
{
    profile.sanitize();
    return {.threshold = profile.threshold,
            .detail = engine::scaledDetail(profile.auxLevel),
            .retriggerMs = profile.minGapMs,
            .sampleRate = rate,
            .step = std::max(step, 1),
            .options = options};
}

bool sameDetectionResult(const DetectionRunSettings& a, const DetectionRunSettings& b) noexcept
{
    const auto effective = [](const DetectionRunSettings& each) {
        return std::tuple(each.sampleRate, each.enabled, each.step, each.trackMax, each.options, each.threshold,
                          each.detail, std::trunc(retriggerOf(each)));
    };
    return effective(a) == effective(b);
}

DetectionResult detectFromFrames(ColumnView columns, Range range, const DetectionRunSettings& settings,
                                 std::uint32_t tag, int lane)
{
    if (range.empty())
        return {};
    const Run run{columns, range, settings, tag, static_cast<std::uint8_t>(lane)};
    auto result = FrameDetector(run).detect();
    if (settings.options.maskedFrames)
        pickFramePeaks(run, result);
    return result;
}

std::vector<SuppressedPeak> retriggerSuppressedHits(ColumnView columns, Range range,
                                                    const engine::EnvelopeSettings& profile, int rate, int step,
                                                    DetectionOptions options)
{
    options.weakCandidates = false;
    const auto withWindow = makeDetectionRunSettings(profile, rate, step, options);
    auto withoutWindow = withWindow;
    withoutWindow.retriggerMs = 0.0f;
    if (sameDetectionResult(withWindow, withoutWindow))
        return {};

    const auto kept = detectFromFrames(columns, range, withWindow).hits;
    std::vector<SuppressedPeak> suppressed;
    for (const Hit& hit : detectFromFrames(columns, range, withoutWindow).hits)
        if (!std::ranges::binary_search(kept, hit.position, {}, &Hit::position))
            suppressed.push_back({hit.position, hit.velocity});
    return suppressed;
}

} // namespace bt6::map
