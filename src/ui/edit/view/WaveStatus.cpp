/*
 * Picks the one message to show over the waveform by testing the states in order of precedence, so
 * the first that applies hides all later ones: live input, an analysed range, the standalone file,
 * the kit status, then reading from the host.
 */
#include "ui/edit/view/WaveStatus.h"

namespace bt6::ui::edit {
namespace {

constexpr std::string_view loadFileText = "Load an audio file";

std::string_view textFor(const StandaloneCaptureState& file) noexcept
{
    if (file.loading)
        return {};
    if (!file.hasFile)
        return loadFileText;
    return file.analysable ? "" : "Analysis not available";
}

} // namespace

std::string_view WaveStatus::text() const noexcept
{
    if (live)
        return hasLiveAudio ? "" : "Waiting for audio";
    if (rangeAnalysed)
        return {};
    if (standalone)
        return textFor(*standalone);

    switch (kit) {
    case AnalysisStatus::NeedsPlayback: return "Play to capture stems";
    case AnalysisStatus::Failed: return "Kit unavailable";
    case AnalysisStatus::NeedsFile: return loadFileText;
    case AnalysisStatus::Starting:
    case AnalysisStatus::LiveReady: return {};
    case AnalysisStatus::None: break;
    }
    // Of the kit states, only None leaves the switch and gets here.
    if (readingFromHost)
        return processingText;
    return hostSuppliesAudio ? "" : "Play to capture waveform";
}

} // namespace bt6::ui::edit
