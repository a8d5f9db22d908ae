#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

enum class DetectChange { None, Values, Switches };

/// How the stages ahead of detection differ: the gate and the first EQ and shaper.
DetectChange compareDetectSnapshots(const dsp::ChannelStripSettings& a, const dsp::ChannelStripSettings& b) noexcept;

/// Has a whole track analysed again once the user has changed what the current lane detects on: at once for a switch,
/// and for a knob when it has come to rest. Under the state lock.
class DetectionWatch {
public:
    enum class Analyser {
        Absent, ///< there is no track to analyse, and the change is forgotten
        Busy,   ///< the change waits
        Ready,
    };

    explicit DetectionWatch(const ProcessorContext& shared) : context(shared) {}

    /// Whoever has the whole track fills these; `stopAnalysingAgain` may stay empty.
    std::function<Analyser()> analyser;
    std::function<void(int lane)> analyseAgain;
    /// Drops what an analysis begun by `analyseAgain` would bring, once the hits that it would replace are gone.
    std::function<void()> stopAnalysingAgain;

    /// Every tick.
    void pollDetectionChanges();

    /// The next poll takes the settings as they are, as it should those of a restored state.
    void reset() noexcept { watchedLane.reset(); }

private:
    const ProcessorContext& context;
    std::optional<int> watchedLane;
    std::optional<std::uint32_t> seenChanges; ///< the parameter changes that `seen` has followed
    dsp::ChannelStripSettings seen{};
    DetectChange pending = DetectChange::None;
    double changedAtMs = 0.0;
};

} // namespace bt6
