#pragma once

#include "dsp/detect/LaneLevel.h"
#include "dsp/detect/envelope/TriggerBand.h"

#include <optional>

namespace bt6::dsp {

/// Decides, sample by sample, whether a hit begins.
///
/// The drum's own band must pass the threshold, the floor and the dying peak of the last hit, and rise suddenly. Low
/// drums rise too slowly for that last test, so a click in a second band arms the trigger for them; without a click
/// the rise must be very large. At the default threshold the level that a hit must pass follows the lane's own, as
/// the spectral tracker's floor does; any other threshold is the user's absolute level. Only `prepare` allocates.
class TriggerRule {
public:
    void prepare(const EnvelopeTriggerSettings& settings);
    void reset() noexcept;

    /// Takes the sample at `time`, which counts from the reset.
    void push(float sample, std::int64_t time, bool inHit) noexcept;

    /// Whether the sample just pushed begins a hit.
    bool fires(float sample, std::int64_t time) const noexcept;

    /// Starts the dead time, the hold and the floors' stillness.
    void endHit(int deadTime) noexcept;

    /// As `endHit`, for a hit that began on the first samples after the reset: the ring of an earlier stroke that
    /// playback came in on, or a stroke there. A stroke that begins after it may rise over it while its dead time and
    /// hold last (`firesOverOpening`). `time` is the sample just pushed.
    void endOpeningHit(int deadTime, std::int64_t time) noexcept;

    /// Whether the sample just pushed begins a stroke that rises over the opening hit while that hit's dead time or
    /// hold lasts. The hold lets the last hit's peak follow whatever sounds, so the stroke's own rise would otherwise
    /// raise the level that it must pass; this measures the stroke against the opening hit's own peak and the ring
    /// heard since.
    bool firesOverOpening(float sample, std::int64_t time) const noexcept;

    /// As `endHit`, for a hit from `triggerTime` on that the last hit's peak did not follow: it takes the hit's peak.
    void endHitHeardLate(int deadTime, std::int64_t triggerTime, std::int64_t time) noexcept;

    /// The stroke that rose over the opening hit began within it: the opening hit stands as any other.
    void closeOpening() noexcept { opening.open = false; }

    /// A hit that began at `onset` reached `peak` by `time`, the sample just pushed.
    void hear(std::int64_t onset, float peak, std::int64_t time) noexcept;

    /// The onset that the envelope shows, if a click has announced the hit.
    std::optional<std::int64_t> announcedOnset(std::int64_t time) const noexcept;

    /// Where the drum's own band began to rise to the hit that sounds at `time`, the sample just pushed, if `position`
    /// lies within that rise: a walk back to the onset that stops there has met a crossing of the drum's own tone, not
    /// the quiet before the stroke.
    std::optional<std::int64_t> riseAround(std::int64_t position, std::int64_t time) const noexcept;

    /// Where the drum's own band began its rise to the hit triggered at `trigger`, as it stood by `end`, at most a
    /// hit's measurement before the sample just pushed.
    std::int64_t bandRiseStart(std::int64_t trigger, std::int64_t end) const noexcept;

    /// The drum's own band at its highest over `length` samples that end at `end`.
    float bandPeak(std::int64_t end, int length) const noexcept { return body.peakBefore(end, length); }

    float threshold = defaultThreshold;

    /// The level that a hit's own band must pass, as of the last sample pushed.
    float floor() const noexcept { return floors.body; }

private:
    struct Arm {
        std::int64_t time = -(std::int64_t{1} << 40);
        bool belowThreshold = false;
        float referenceLevel = 0.0f; ///< of the drum's band, when the click came
        bool active = false;
    };

    /// What the last hit left behind.
    struct Aftermath {
        float fastPeak = 0.0f;
        float slowPeak = 0.0f;
        int holdLeft = 0;
        int deadTimeLeft = 0;
        int floorStillLeft = 0;
    };

    /// What the opening hit left: its peak holders as they were when it ended, decaying but following nothing, and
    /// the drum band's peak over it.
    struct Opening {
        bool open = false;
        std::int64_t end = 0; ///< when it was reported
        float fastPeak = 0.0f;
        float slowPeak = 0.0f;
        float bodyLevel = 0.0f;
    };

    bool risesOver(float sample, std::int64_t time, float level, float lastHit, float bodyBefore) const noexcept;
    float beforeReset(std::int64_t end, int length, float before) const noexcept;
    void updateArm(std::int64_t time) noexcept;
    void updateAftermath(bool followsPeaks) noexcept;
    float ringAt(std::int64_t time) const noexcept;
    bool isAnnounced(std::int64_t time) const noexcept;
    bool isLoudEnough(float sample, float level) const noexcept;
    bool risesSuddenly(const TriggerBand& band, std::int64_t time) const noexcept;

    EnvelopeTriggerPreset preset{};
    EnvelopeTriggerTiming timing;
    bool armsBelowThreshold = false;
    float floorRatio = 1.0f;
    float fastDecay = 0.0f;
    float slowDecay = 0.0f;

    /// What each measure of a hit must pass. A floor that follows the lane lies under its loudest strokes as that
    /// measure heard them: a kick's click band carries a small share of the level that its own band carries.
    struct Floors {
        float body = defaultThreshold;
        float click = defaultThreshold;
        float sample = defaultThreshold;
    };

    struct LaneLevels {
        LaneLevel body;
        LaneLevel click;
        LaneLevel sample;
    };

    TriggerBand body;
    TriggerBand click;
    Arm arm;
    Aftermath aftermath;
    Opening opening;
    LaneLevels lane;
    Floors floors;
    int remembered = 0; ///< how far back the bands' past reaches
};

} // namespace bt6::dsp
