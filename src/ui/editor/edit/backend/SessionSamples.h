/*
 * Answers which samples the instance plays for the hits of a lane and keeps one audition target, a
 * lane and a slot, for the voice banks it visits. Sample peaks come through a decoder that is
 * given the engine and a callback at construction.
 */
#pragma once

#include "ui/edit/backend/PlayedSamples.h"
#include "ui/editor/edit/backend/PeakDecoder.h"
#include "ui/editor/edit/backend/SessionAccess.h"

namespace bt6::ui::editor {

/// The samples that the instance plays for its hits.
class SessionSamples : public virtual edit::PlayedSamples {
public:
    // The session access is kept by reference, so it must outlive this object.
    SessionSamples(SessionAccess& shared, std::function<void()> onPeaksDecoded)
        : access(shared), decoder(shared.context.engine, std::move(onPeaksDecoded))
    {}
    // Runs before the members are destroyed, so the target and the session access can still be
    // used to switch recording off.
    ~SessionSamples() override { recordTarget(false); }

    std::vector<edit::ReplacementHit> replacementHits(int lane) const override;
    std::vector<edit::PlayedHit> playedHits(int lane) const override;
    edit::HitSample hitSample(edit::HitKey key, std::int64_t playPosition) const override;
    edit::HitAuditionFacts hitAuditionFacts(edit::HitKey key, std::int64_t playPosition) const override;
    std::shared_ptr<const edit::ReplacementPeaks> samplePeaks(int lane, int sampleIndex) override;
    void setAuditionTarget(int lane, int slot) override;
    edit::AuditionState auditionState() override;

private:
    /// Calls `visit(slot, voices)`, with -1 for the lane's own.
    void forEachTargetVoiceBank(const std::function<void(int, engine::VoiceBank&)>& visit);
    void recordTarget(bool on);

    SessionAccess& access;
    PeakDecoder decoder;
    // Lane and slot both start at -1, and together they name the target.
    int targetLane = -1;
    int targetSlot = -1;
};

} // namespace bt6::ui::editor
