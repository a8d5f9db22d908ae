#pragma once

#include "ui/edit/similar/SimilarInfo.h"

#include <optional>
#include <span>
#include <vector>

namespace bt6::ui::edit {

class EditViewModel;

/// The model's share that changes hits. Each operation is one undo step, or none when it changes nothing; successive
/// ones with the same gesture number share a step. Velocities are kept within 0.06..1.
class HitEdits {
public:
    explicit HitEdits(EditViewModel& owner) : model(owner) {}

    /// On the current lane, as loud as the audio there.
    bool addHit(std::int64_t position);
    float estimateHitVelocity(std::int64_t position) const;

    /// Adds the hit once its audio has arrived, and at the latest by the deadline.
    void queueHit(std::int64_t position, double deadlineMs);
    void addPendingHits(double nowMs);
    void flushPendingHits();
    void dropPendingHits() noexcept { pending.clear(); }

    void removeSelectedHits();
    void dragHit(HitKey, std::int64_t shift, std::optional<float> velocity);
    void nudgeHit(HitKey, std::int64_t shift, float velocityChange, std::uint32_t gesture);

    /// One hit only, whatever else is selected.
    void changeHitVelocity(HitKey, float velocity, std::uint32_t gesture);

    /// Every selected hit gets the same velocity.
    void changeSelectionVelocity(float velocity, std::uint32_t gesture);

    /// Gives the selected hi-hat or tom hits a class, or -1 for the automatic one.
    void chooseArticulation(int choice);

    /// Pins the selected hit to a sample of its lane's set, from 1, as "Choose sample"; 0 is "Automatic sample".
    /// Nothing when it already plays that way.
    void pinSampleOfSelectedHit(int sampleNumber);

    /// Removes the similar hits or, with `keep`, the other ones that were compared. No similar hits is a failed scan.
    void applySimilar(bool keep, std::span<const HitKey> similar, const SimilarInfo&);

    /// The current lane's removals, moves and velocities.
    int resettableEditCount() const;
    void resetHitEdits();

private:
    struct PendingHit {
        std::int64_t position;
        double deadlineMs;
    };

    /// The peak blocks from 10 ms before a hit to the end of its window.
    std::pair<std::int64_t, std::int64_t> hitPeakBlocks(std::int64_t position) const;
    bool startsStep(std::uint32_t gesture) const noexcept;
    void noteGesture(bool performed, std::uint32_t gesture) noexcept;
    void changeVelocities(const std::vector<HitKey>&, float velocity, std::uint32_t gesture);

    EditViewModel& model;
    std::vector<PendingHit> pending;
    std::optional<std::pair<std::uint32_t, std::uint64_t>> lastGesture; ///< With the model's count of commands.
};

} // namespace bt6::ui::edit
