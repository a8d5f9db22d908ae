#pragma once

#include "ui/edit/detail/DirtyColumns.h"
#include "ui/edit/playhead/FrameDriver.h"
#include "ui/edit/playhead/SmoothPlayhead.h"
#include "ui/edit/waves/LaneWave.h"

namespace bt6::ui::edit {

/// What moves on a lane while the transport runs: the playhead, the window that follows it, and the end of the
/// waveform, which is held back so that audio that is being captured appears under the playhead and not before it.
/// It repaints no more of the lane than changed.
class LanePlayback {
public:
    LanePlayback(juce::Component& lane, logic::TimelineWindow&, LaneWave&, const core::Clock&);

    /// `latencyMs` is the age of the position. With `jump` the playhead stands there instead of gliding on.
    void setPlayhead(std::int64_t position, bool jump, double latencyMs);
    void setPlaying(bool);
    void setShowing(bool);
    void setSampleRate(double rate) noexcept { playhead.samplesPerSecond = rate; }

    /// Runs an update of the waveform's peaks and repaints what it changed.
    void changePeaks(const std::function<void(LaneWave&)>& change);

    /// The next peaks are another waveform, so all of them may show at once.
    void expectNewWaveform() noexcept { newWaveformExpected = true; }

    /// The timeline lost that many samples at its front.
    void shiftBack(std::int64_t samples) noexcept;

    bool isPlaying() const noexcept { return playing; }
    bool hasPlayhead() const noexcept { return playhead.reported() >= 0; }
    std::int64_t displayedPlayhead() const noexcept { return playhead.displayed(); }

    /// Nothing while the playhead is out of sight.
    std::optional<double> playheadX() const noexcept;
    PlayColumns columns() const noexcept;

    /// What was known when this run of playback began, and the count of such runs.
    std::int64_t coverageAtStart() const noexcept { return playStartCoverage; }
    std::uint64_t run() const noexcept { return runCount; }

    bool follow = false;
    FrameDriver frames;

    /// Whether nothing but the waveform is in sight, so that scrolling over silence changes no pixel.
    std::function<bool()> showsOnlyWave;
    std::function<void()> onPlayheadFrame, onFollowScrolled;

private:
    struct FramePlan {
        std::optional<double> playheadX;
        Column extent;
        std::optional<juce::Range<double>> quietSamples;
    };

    void startRun() noexcept;
    void updateFrameDriver();
    bool stepFrame(double frameMs);
    FramePlan planFrame() const;
    bool looksTheSame(const FramePlan&, const FramePlan&) const;
    bool staysHidden(double firstChangedColumn, Column extent) const;
    bool repaintColumns(juce::Range<int>);

    juce::Component& lane;
    logic::TimelineWindow& window;
    LaneWave& wave;
    const core::Clock& clock;

    SmoothPlayhead playhead;
    bool playing = false;
    bool showing = true;
    bool newWaveformExpected = true;
    std::int64_t playStartCoverage = 0;
    std::uint64_t runCount = 0;
};

} // namespace bt6::ui::edit
