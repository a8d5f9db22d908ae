#pragma once

#include "ui/edit/backend/EditBackend.h"
#include "ui/edit/model/LaneHit.h"

namespace bt6::ui::edit {

class EditViewModel;

/// The choice of a hi-hat or tom class for the selected hits.
struct ArticulationMenu {
    struct Item {
        int choice = -1; ///< The zone; -1 for automatic.
        std::string label;
        bool checked = false;
    };

    bool shown = false;
    std::string header;
    std::string current;
    std::vector<Item> items; ///< The automatic choice first.
};

struct SelectedHitSample {
    int sampleIndex = 0; ///< From 1; 0 when not known.
    bool choiceSet = false;
    std::string qubPath;
};

/// The records that lie farther than `tolerance` from every anchor and from one another, by position.
std::vector<WindowedHit> filterPendingHits(std::vector<WindowedHit>, std::span<const std::int64_t> sortedAnchors,
                                           std::int64_t tolerance);

/// The model's share that works out what the views show beside the hits. The views ask at every refresh, so each
/// answer is kept until something that it depends on moves; it is valid until the same question is asked again.
class HitFacts {
public:
    explicit HitFacts(EditViewModel& owner) : model(owner) {}

    /// Whether hits of the lane can be given another class just now.
    bool offersArticulationMenu(int lane) const;
    ArticulationMenu articulationMenu() const;
    SelectedHitSample selectedHitSample() const;

    /// Where the lane's outline is not silent.
    const std::vector<map::Range>& laneAudioRanges(int lane) const;
    bool hasAudioIn(int lane, std::int64_t start, std::int64_t end) const;

    /// Peaks of the current lane that the retrigger window has swallowed.
    const std::vector<WindowedHit>& unmatchedInputView() const;

    /// Hits that have been heard but are in no map yet.
    const std::vector<WindowedHit>& liveMarks() const;

    /// Ascending: all that would play on the current lane without a retrigger window.
    std::vector<std::int64_t> playingPositions() const;

    bool showReplacements() const noexcept { return replacementsShown; }
    void setShowReplacements(bool);
    const std::vector<ReplacementHit>& replacementHitsView(int lane) const;

private:
    template <typename Entry>
    struct Cached {
        using Key = std::array<std::uint64_t, 6>;

        const std::vector<Entry>& at(const Key& now, const auto& build)
        {
            if (std::exchange(key, now) != now)
                entries = build();
            return entries;
        }

        std::optional<Key> key;
        std::vector<Entry> entries;
    };

    FrameSpan peaksOf(int lane) const;
    std::vector<std::int64_t> anchors() const;
    /// How the engine last played the hit, where it has.
    std::optional<PlayedHit> playedRecord(const LaneHit&) const;
    std::string automaticLabel(const LaneHit&, const std::optional<PlayedHit>&) const;
    bool isPinned(HitKey) const;

    EditViewModel& model;
    bool replacementsShown = false;
    mutable core::PerLane<Cached<map::Range>> audioRanges;
    mutable Cached<WindowedHit> unmatched, marks;
    mutable Cached<ReplacementHit> replacements;
};

} // namespace bt6::ui::edit
