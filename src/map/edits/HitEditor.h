#pragma once

#include "map/edits/DocumentLayout.h"
#include "map/session/PlanBuilder.h"

#include <deque>

namespace bt6::map {

/// The user's changes to the hits. Each goes into the active map, rebuilds the plan if that map is the one playing,
/// and returns the id by which it is reverted. An edit that has no hit to act on is kept all the same. Message thread.
class HitEditor {
public:
    static constexpr int noChoice = HitEdit::noArticulation;

    HitEditor(MapStore& mapStore, PlanBuilder& planBuilder, const DocumentLayout& documentLayout) noexcept
        : store(mapStore), plans(planBuilder), layout(documentLayout)
    {}

    /// The map to edit; none for the one that is playing.
    std::optional<MapKind> editorMapChoice;

    MapKind activeBank() const noexcept { return editorMapChoice.value_or(store.playingKind()); }
    HitMap& activeMap() noexcept { return store.map(activeBank()); }

    std::uint64_t fingerprintAt(int lane, std::int64_t position) const noexcept;

    std::uint32_t removeHitEdit(int lane, std::int64_t position);
    std::uint32_t removeExactHitEdit(int lane, std::int64_t position);
    std::uint32_t addHitEdit(int lane, std::int64_t position, float velocity, std::int64_t noteLength = 0,
                             float estimate = HitEdit::noOpenness, int choice = noChoice);
    std::uint32_t moveHitEdit(int lane, std::int64_t position, std::int64_t shift);
    std::uint32_t velocityHitEdit(int lane, std::int64_t position, float velocity);
    std::uint32_t choiceHitEdit(int lane, std::int64_t position, int sample, int choice = noChoice);
    std::uint32_t noteLengthHitEdit(int lane, std::int64_t position, std::int64_t length);

    /// True when any of them was there. Made again, an edit goes to where its audio has moved in the meantime.
    bool revertEdits(std::span<const std::uint32_t> ids);
    bool revertEdit(std::uint32_t id) { return revertEdits({&id, 1}); }

    void forgetRevertedEdits() noexcept { memos.clear(); }

private:
    struct RevertedEditMemo {
        MapKind bank = MapKind::Track;
        HitEdit edit;
        std::int64_t windowOrigin = noPosition;
    };

    std::uint32_t append(int lane, std::int64_t position, HitEdit edit);
    void stampNewEdit(HitEdit& edit);
    void rememberRevertedEdit(const HitEdit& edit);
    void rebuildIfPlaying();

    MapStore& store;
    PlanBuilder& plans;
    const DocumentLayout& layout;
    std::deque<RevertedEditMemo> memos; ///< oldest first
};

} // namespace bt6::map
