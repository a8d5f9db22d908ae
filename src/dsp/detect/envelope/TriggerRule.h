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
    LaneLevels lane;
    Floors floors;
    int remembered = 0; ///< how far back the bands' past reaches
};

} // namespace bt6::dsp
