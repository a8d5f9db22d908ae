#pragma once

#include "ui/edit/HitKey.h"

#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::edit {

/// The outline of one sample.
struct ReplacementPeaks {
    int samplesPerBlock = 16;
    int sampleRate = 44100;
    std::vector<float> blockPeaks;
    std::vector<float> magnitudes; ///< of each frame, the largest over the channels
};

/// Where a sample of the lane's set sounds.
struct ReplacementHit {
    std::int64_t position = 0;
    int sampleIndex = 0; ///< from 1
    float offset = 0.0f; ///< from `position` to the sample's first frame
    float level = 0.0f;  ///< its gain
    HitKey hit;
    bool followsDrag = false; ///< it belongs to `hit`

    bool operator==(const ReplacementHit&) const = default;
};

/// A hit as the plan plays it.
struct PlayedHit {
    HitKey key;
    std::int64_t playPosition = 0; ///< after a move
    float level = 0.0f;            ///< the peak of its sample, or without one its velocity
    int chosenClass = -1;          ///< by the user
    int zone = -1;                 ///< by its openness or pitch
    bool hasSample = false;
};

struct HitSample {
    std::string qubPath;
    int sampleIndex = 0; ///< from 1; 0 for none
    float level = 0.0f;  ///< by which it was chosen
};

/// What it takes to play one hit as the lane does. Positions are on the timeline, and -1 stands for none.
struct HitAuditionFacts {
    bool found = false;
    std::string qubPath;
    int sampleIndex = 0; ///< from 1
    int lane = 0;
    std::int64_t originalStart = 0; ///< where the sample starts
    std::int64_t nextHitStart = -1; ///< where the next one does
    std::int64_t originalEnd = -1;  ///< the onset of the next detected hit
    float gain = 1.0f;
    float blend = 1.0f;
    int sampleStart = 0;     ///< frames that are skipped
    float startShift = 0.0f; ///< of a frame, by which it is delayed
    int sampleRate = 0;      ///< at which those two count
};

/// The latest sample that began to play.
struct AuditionState {
    float level = 0.0f;
    double secondsAgo = 0.0;
    int sampleIndex = 0; ///< from 1; 0 when it belongs to another set than the target's
    bool valid = false;
};

/// Which samples the backend's lanes play for their hits.
class PlayedSamples {
public:
    virtual ~PlayedSamples() = default;

    virtual std::vector<ReplacementHit> replacementHits(int /*lane*/) const { return {}; }
    virtual std::vector<PlayedHit> playedHits(int /*lane*/) const { return {}; }
    virtual HitSample hitSample(HitKey, std::int64_t /*playPosition*/) const { return {}; }
    virtual HitAuditionFacts hitAuditionFacts(HitKey, std::int64_t /*playPosition*/) const { return {}; }

    /// Null until it has been decoded in the background.
    virtual std::shared_ptr<const ReplacementPeaks> samplePeaks(int /*lane*/, int /*sampleIndex*/) { return nullptr; }

    /// Starts to watch one stack slot, or with -1 a lane and all its slots. What is no lane ends it.
    virtual void setAuditionTarget(int /*lane*/, int /*slot*/) {}

    /// Not valid unless the target has played since the last call.
    virtual AuditionState auditionState() { return {}; }
};

} // namespace bt6::ui::edit
