#include "models/decision/FrameEvidence.h"

namespace bt6::kitsense {

namespace {

/// The trees were grown on peaks at these thresholds, whatever the candidates' are.
constexpr std::array<double, stemCount> framePeakThresholds{0.68, 0.60, 0.62, 0.64, 0.73, 0.65};
constexpr float lanePeakThreshold = 0.8f;
constexpr int lanePeakShareSpan = 200;
constexpr double leastLanePeakShare = 0.25;

constexpr ClassValues clearOnsetProbability{0.65f, 0.65f, 0.70f, 0.65f, 0.70f};
constexpr float clearLaneValue = 0.9f;

constexpr int nearbyFrames = 2;
constexpr int shortSpan = 20;
constexpr int longSpan = 50;
constexpr std::int64_t longestPeakGap = 100;

/// Interpolates between neighbours in sorted order. Reorders the values.
float quantile(std::span<float> values, double share) noexcept
{
    const double position = static_cast<double>(values.size() - 1) * share;
    const auto below = values.begin() + static_cast<std::ptrdiff_t>(position);
    std::ranges::nth_element(values, below);
    const float above = below + 1 != values.end() ? *std::min_element(below + 1, values.end()) : *below;
    return static_cast<float>(*below + (above - *below) * (position - std::floor(position)));
}

} // namespace

FrameEvidence::FrameEvidence(const StemValues& candidateThresholds, const StemValues& frameBefore) noexcept
    : thresholds(candidateThresholds)
{
    std::ranges::copy(frameBefore, rows.back().begin());
}

void FrameEvidence::add(const StemValues& onsets, const ClassValues& lanes) noexcept
{
    Row& newest = rows[++newestFrame & 3];
    std::ranges::copy(lanes, std::ranges::copy(onsets, newest.begin()).out);

    candidatesNow.clear();
    if (judgedFrame() >= 0)
        findCandidates();
    if (judgedFrame() >= 1) {
        findFramePeaks();
        findLanePeaks();
    }
    recordEvidence();
}

/// A peak rises above the frame before it, so no two of one column are ever neighbours.
bool FrameEvidence::peaksAt(std::int64_t frame, int column, double threshold) const noexcept
{
    const float value = row(frame)[column];
    return value >= threshold && value > row(frame - 1)[column] && value >= row(frame + 1)[column];
}

void FrameEvidence::findCandidates() noexcept
{
    for (int stem = 0; stem < stemCount; ++stem)
        if (peaksAt(judgedFrame(), stem, thresholds[stem])) {
            candidatesNow.push(stem);
            classes[classOfStem(stem)].candidates.push(judgedFrame());
            allCandidates.push(judgedFrame());
        }
}

void FrameEvidence::findFramePeaks() noexcept
{
    for (int stem = 0; stem < stemCount; ++stem)
        if (peaksAt(judgedFrame(), stem, framePeakThresholds[stem]))
            classes[classOfStem(stem)].framePeaks.push(judgedFrame());
}

void FrameEvidence::findLanePeaks() noexcept
{
    for (const int drumClass : {snareClass, cymbalsClass})
        if (peaksAt(judgedFrame(), stemCount + laneColumnOf[drumClass], lanePeakThreshold))
            classes[drumClass].lanePeaks.push(judgedFrame());
}

void FrameEvidence::recordEvidence() noexcept
{
    const Row& newest = row(newestFrame);
    for (int drumClass = 0; drumClass < classCount; ++drumClass) {
        const float onset =
            drumClass == cymbalsClass ? std::max(newest[rideStem], newest[crashStem]) : newest[drumClass];
        classes[drumClass].onsetEvidence.push(onset / clearOnsetProbability[drumClass]);
        classes[drumClass].laneEvidence.push(newest[stemCount + laneColumnOf[drumClass]] / clearLaneValue);
    }
}

float FrameEvidence::highestOfStem(int stem, int framesBack) const noexcept
{
    float highest = 0.0f;
    for (auto frame = std::max<std::int64_t>(judgedFrame() - framesBack, 0); frame <= newestFrame; ++frame)
        highest = std::max(highest, row(frame)[stem]);
    return highest;
}

float FrameEvidence::highestOfClass(int drumClass) const noexcept
{
    const float own = highestOfStem(drumClass, nearbyFrames);
    return drumClass == cymbalsClass ? std::max(own, highestOfStem(crashStem, nearbyFrames)) : own;
}

float FrameEvidence::combinedEvidence(int drumClass) const noexcept
{
    const ClassRecord& record = classes[drumClass];
    return std::max(record.onsetEvidence.newestFirst().front(), record.laneEvidence.newestFirst().front());
}

int FrameEvidence::candidatesOfClass(int drumClass, int span) const noexcept
{
    return classes[drumClass].candidates.countBefore(judgedFrame(), span);
}

bool FrameEvidence::lanePeakShareOk(int drumClass) const noexcept
{
    const int lanePeaks = classes[drumClass].lanePeaks.countBefore(judgedFrame(), lanePeakShareSpan);
    return lanePeaks > 0 && lanePeaks >= candidatesOfClass(drumClass, lanePeakShareSpan) * leastLanePeakShare;
}

kitmodels::HitFeatures FrameEvidence::features(int drumClass) const noexcept
{
    const std::int64_t frame = judgedFrame();
    const ClassRecord& record = classes[drumClass];
    kitmodels::HitFeatures features;
    auto next = std::ranges::copy(row(frame), features.begin()).out;
    const auto append = [&next](auto value) { *next++ = static_cast<float>(value); };

    for (int column = 0; column < rowWidth; ++column)
        append(highestOfStem(column, nearbyFrames));

    std::array<float, evidenceFrames> laneWindow;
    const std::span laneEvidence(laneWindow.begin(),
                                 std::ranges::copy(record.laneEvidence.newestFirst(), laneWindow.begin()).out);
    append(std::ranges::max(record.onsetEvidence.newestFirst()));
    append(std::ranges::max(laneEvidence));
    append(quantile(laneEvidence, 0.99));

    append(record.framePeaks.countIn(frame - 1, frame) > 0);
    int peaksOfAllClasses = 0;
    for (const ClassRecord& other : classes) {
        append(other.framePeaks.countBefore(frame, shortSpan));
        peaksOfAllClasses += other.framePeaks.countBefore(frame, longSpan);
    }
    append(peaksOfAllClasses);
    append(std::min(frame - record.framePeaks.newestUpTo(frame - 2), longestPeakGap));
    return features;
}

} // namespace bt6::kitsense
