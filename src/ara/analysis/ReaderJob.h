#pragma once

#include "ara/analysis/InputModeCode.h"
#include "ara/analysis/RunnerJob.h"
#include "ara/model/Document.h"
#include "ara/plan/DocumentPlan.h"
#include "map/analysis/AnalysisInput.h"
#include "map/finish/StageTimer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace bt6::ara {

/// The analysis of one lane over one range of one host audio source. It is polite to the host when its owner asks:
/// it does not start while playback has read host audio in the last 250 ms, and stops as soon as playback reads again.
class ReaderJob final : public RunnerJob {
public:
    static constexpr double playbackQuietMs = 250.0;

    struct Request {
        PlanEntry entry;
        double sessionRate = 44100.0;
        InputModeCode inputMode = InputModeCode::Drum;
        map::AnalysisInput input;
        std::int64_t curveBudgetBytes = 67'108'864;
        /// Lets the job run in kit mode.
        bool curveFromSettings = false;
        /// The owner's stop request; with `onReading`, it also makes the job polite.
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<map::finish::Fwk6> timer;
        /// Worker thread (Brontal6 ARA Analysis). True while the job reads host audio in the foreground.
        std::function<void(bool)> onReading;
    };

    /// Message thread. False when the source cannot be read or the range is empty; the job then ends at once.
    bool prepare(const AudioSource* source, const Request& request);
    /// Message thread. With the source of the audio just before the range, which may be `source` itself.
    bool prepareWithLead(const AudioSource* source, const Request& request, const AudioSource* leadSource);

    ObjectId audioSource() const noexcept override { return sourceId; }
    AraAnalysisJob6::Result run(const std::atomic<bool>* runnerCancel) override;

private:
    class Run;

    Request job;
    ObjectId sourceId = noObject;
    double sourceRate = 0.0;
    bool prepared = false;
    bool leadIsSource = false;
    // The lead reader goes before the reader.
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReader> leadReader;
};

} // namespace bt6::ara
