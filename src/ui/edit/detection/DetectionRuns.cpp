/*
 * Detects hits again while a setting is being changed and once more when it is settled. Preview
 * steps are throttled and confined to the view, while commit works over all that has been heard,
 * in one batch. What the last step applied is remembered between previews and cleared by commit,
 * so the next change starts from its saved profile.
 */
#include "ui/edit/detection/DetectionRuns.h"

#include "map/redetect/FrameDetection.h"
#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit {
namespace {

constexpr double throttleMs = 70.0;
constexpr float shortestWindowMs = 20.0f;

} // namespace

void DetectionRuns::preview(const DetectionProfile& saved, const DetectionProfile& wanted, double nowMs)
{
    auto& backend = model.backend();
    backend.previewDetectionProfile(wanted);
    // A throttled step leaves the remembered state alone, so the next one is compared with what
    // was really applied.
    if (lastStepMs && nowMs - *lastStepMs < throttleMs)
        return;

    // Against what the hits in sight were detected with, so that a throttled step is caught up with.
    const bool movedOn = previewed && openRange != viewRange;
    // After scrolling, the hits now in view may still come from the saved profile. With saved
    // threshold 0.2 and both previewed and wanted at 0.3, only the second test asks for a run.
    if (needsFullRedetect(previewed.value_or(saved), wanted) || (movedOn && needsFullRedetect(saved, wanted))) {
        redetectLanes(wanted, viewRange);
        previewed = wanted;
        openRange = viewRange;
    } else if (appliedWindow.value_or(windowSamples(saved)) != windowSamples(wanted)) {
        backend.setDetectionProfile(wanted);
    } else {
        return;
    }
    appliedWindow = windowSamples(wanted);
    lastStepMs = nowMs;
    model.flushChanges();
}

void DetectionRuns::commit(const DetectionProfile& before, const DetectionProfile& after)
{
    auto& backend = model.backend();
    backend.beginBatch();
    backend.setDetectionProfile(after);
    // A preview forces the run even when before equals after, because hits in view may still stem
    // from a setting passed on the way.
    if (previewed || needsFullRedetect(before, after))
        redetectLanes(after, std::nullopt);
    backend.endBatch();

    previewed.reset();
    appliedWindow.reset();
    lastStepMs.reset();
    model.flushChanges();
}

map::DetectionRunSettings DetectionRuns::settingsFor(const DetectionProfile& profile) const
{
    const auto& backend = model.backend();
    return map::makeDetectionRunSettings(profile, backend.sampleRate(), backend.decimation(), backend.detectionOptions());
}

/// A run that keeps the hits inside the retrigger window leaves the window to the rebuild.
bool DetectionRuns::needsFullRedetect(const DetectionProfile& from, const DetectionProfile& to) const
{
    if (from.threshold != to.threshold || from.auxLevel != to.auxLevel)
        return true;
    if (from.minGapMs == to.minGapMs)
        return false;
    const auto& backend = model.backend();
    // With weak candidates kept, only a shorter window needs a run, and only while some lane is
    // not fully analysed.
    return !backend.detectionOptions().weakCandidates || (windowSamples(to) < windowSamples(from) && !backend.allLanesAnalysed());
}

void DetectionRuns::redetectLanes(const DetectionProfile& profile, std::optional<map::Range> range)
{
    auto& backend = model.backend();
    const auto settings = settingsFor(profile);
    const auto reading = backend.lockReads();
    backend.beginBatch();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // Ends at the session's span even if the last peak block reaches further: 10 blocks of 512
        // in a session of 5000 give 5000. A lane without peaks is skipped.
        const map::Range heard{0, std::min(std::ssize(backend.inputPeaks(lane)) * model.peakBlockSamples(), model.sessionSpanSamples())};
        if (const auto run = heard.intersection(range.value_or(heard)); !run.empty() && backend.detectionMap().isEnabled(lane))
            backend.redetectLane(lane, run, settings);
    }
    backend.endBatch();
}

std::int64_t DetectionRuns::windowSamples(const DetectionProfile& profile) const
{
    const double rate = static_cast<double>(model.backend().sampleRate()) / std::max(1, model.backend().decimation());
    // Counted at the decimated rate, with 20 ms as the least: at 48000 Hz and decimation 4, both 5
    // ms and 15 ms give 240 samples and so count as no change of window.
    return static_cast<std::int64_t>(std::max(shortestWindowMs, profile.minGapMs) / 1000.0 * rate);
}

} // namespace bt6::ui::edit
