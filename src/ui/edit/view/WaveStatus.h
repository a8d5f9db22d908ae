#pragma once

#include <optional>
#include <string_view>

namespace bt6::ui::edit {

/// The standalone program's audio file.
struct StandaloneCaptureState {
    bool hasFile = false;
    bool loading = false;
    bool analysable = false;
};

/// How far Kit mode is with the track.
enum class AnalysisStatus { None = 0, NeedsPlayback = 2, Failed = 3, NeedsFile = 5, Starting = 6, LiveReady = 7 };

/// The kit notice speaks for these, so the waveform says nothing.
constexpr bool isToldByKitNotice(AnalysisStatus status) noexcept
{
    return status == AnalysisStatus::Starting || status == AnalysisStatus::LiveReady;
}

inline constexpr std::string_view processingText = "Processing";

/// What decides the message over the waveform.
struct WaveStatus {
    bool live = false;
    bool hasLiveAudio = false;
    bool rangeAnalysed = false;
    std::optional<StandaloneCaptureState> standalone;
    bool readingFromHost = false;
    bool hostSuppliesAudio = false;
    AnalysisStatus kit = AnalysisStatus::None; ///< `None` outside Kit mode.

    /// Why there is no waveform; empty when there is nothing to say.
    std::string_view text() const noexcept;
};

} // namespace bt6::ui::edit
