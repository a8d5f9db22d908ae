/*
 * Splits access to the map session into two roles that share one SessionAccess: changing hits, and
 * detecting them. The editing role passes its changes through a single template, so the lock and
 * the refusal rule sit in one place. The detection role works on the track map and passes on
 * requests to detect again, choosing the session method by a member pointer. Both keep references
 * to shared state and little of their own: a header map for one, a freeze flag for the other.
 */
#pragma once

#include "ui/edit/backend/HitEditing.h"
#include "ui/edit/backend/TrackDetection.h"
#include "ui/editor/edit/backend/SessionAccess.h"

namespace bt6::ui::editor {

/// The user's edits, served by the instance's map session.
class SessionEdits : public virtual edit::HitEditing {
public:
    explicit SessionEdits(SessionAccess& shared) noexcept : access(shared) {}

    const map::HitMap& hitMap() const override;
    std::uint64_t mapGeneration() const override;
    std::string recordingIdentity() const override;
    int sampleRate() const override { return access.store.sessionRate; }
    int decimation() const override { return access.store.decimation; }
    // The editor's own answer, which also holds while the capture is shown.
    map::MapKind activeBank() const override { return editor.activeBank(); }
    std::optional<map::MapKind> setActiveBank(std::optional<map::MapKind> bank) override;
    void setCaptureView(bool capture, map::MapKind standingFor) override;

    edit::EditId removeHit(int lane, std::int64_t position) override;
    edit::EditId removeHitAt(int lane, std::int64_t position) override;
    edit::EditId addHit(int lane, std::int64_t position, float velocity, std::int64_t noteLength, float estimate,
                        int choice) override;
    edit::EditId moveHit(int lane, std::int64_t position, std::int64_t shift) override;
    edit::EditId setHitVelocity(int lane, std::int64_t position, float velocity) override;
    edit::EditId setHitDrum(int lane, std::int64_t position, int sample, int choice) override;
    edit::EditId setHitLength(int lane, std::int64_t position, std::int64_t noteLength) override;
    bool revertEdits(std::span<const edit::EditId> ids) override;
    void restoreEditId(edit::EditId current, edit::EditId former) override;
    void beginBatch() override;
    void endBatch() override;

private:
    // A bank chosen through setActiveBank() takes precedence, so its map is shown and can be
    // edited even while captureStandsFor is set. Takes no lock itself; its callers in the edit
    // path hold it.
    bool showsCapture() const noexcept { return access.captureStandsFor && !editor.editorMapChoice; }

    /// The capture is shown in the map's place, the map waits for its recording, or an export plays it.
    bool refusesEdits() const;

    /// The map's header, without hits or edits.
    const map::HitMap& headerOf(const map::HitMap& source) const;

    // Parameters are deduced from the operation alone; type_identity_t keeps the arguments out of
    // deduction, so they convert as in a plain call. The lock covers both the test and the
    // operation, so the state cannot turn to refusing between them. A refused call returns
    // Result{}, which is false for a bool.
    template <typename Result, typename... Parameters>
    Result edit(Result (map::HitEditor::*operation)(Parameters...), std::type_identity_t<Parameters>... arguments)
    {
        const auto lock = access.lock();
        return refusesEdits() ? Result{} : (editor.*operation)(arguments...);
    }

    SessionAccess& access;
    // Must stay declared after access, since members are initialised in this order and this one
    // reads it.
    map::HitEditor& editor = access.session.edits;
    // Mutable because the const hitMap() fills it. Callers get a reference to it, so it has to
    // live as long as this object.
    mutable map::HitMap headerMap;
};

/// Detection, served by the same.
class SessionDetection : public virtual edit::TrackDetection {
public:
    explicit SessionDetection(SessionAccess& shared) noexcept : access(shared) {}
    ~SessionDetection() override;

    // The track's map whatever bank is active, unlike SessionEdits::hitMap().
    const map::HitMap& detectionMap() const override { return access.store.trackMap; }
    void setDetectionProfile(const edit::DetectionProfile& profile) override;
    void previewDetectionProfile(const edit::DetectionProfile& profile) override;
    map::DetectionOptions detectionOptions() const override;
    void redetectLane(int lane, map::Range range, const map::DetectionRunSettings& settings) override;
    void setFrozen(bool frozen) override;
    bool showAnalysisProgress() override;
    std::vector<std::int64_t> inputHitPositions(int lane) const override;
    std::vector<edit::SuppressedHit> unmatchedInputHits(int lane) const override;
    std::vector<edit::SuppressedHit> previewDetection(int lane) const override;
    bool allLanesAnalysed() const override;
    bool lacksTrackSource() const override { return access.context.isPlainPlugin(); }
    // This and redetectHostTrack() pass the session method that forgets the old detection;
    // redetect() does the checks and drops the audition cache for both.
    bool redetectWithoutTrack() override { return redetect(&map::MapSession::redetectKeepingEdits); }
    bool redetectHostTrack() override { return redetect(&map::MapSession::redetectKitKeepingEdits); }
    bool isHostTrackMode() const override { return access.context.isAraBound() && !access.context.host.isStandalone(); }
    bool requestAnalysis() override;
    map::RedetectLoss editCounts(bool kitMapOnly) const override;

private:
    void storeProfile(const edit::DetectionProfile& profile);
    // The method passed must return true if it did its work, as the cache is dropped only then.
    bool redetect(bool (map::MapSession::*forget)());

    SessionAccess& access;
    // Remembers the hold that setFrozen() placed on the session, so that the destructor knows
    // whether there is one to release.
    bool isFrozen = false;
};

} // namespace bt6::ui::editor
