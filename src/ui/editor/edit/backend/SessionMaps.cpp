/*
 * Carries the editor's edits and detection requests to the map session, taking the state lock
 * around the work. Edits go through one template that refuses them while the shown map is not open
 * to change, and hitMap() then hands out a header without hits in two of those cases. Changes to
 * detection settings store the profile first and rebuild after, and a running export blocks them.
 * The re-detection requests also drop the audition cache, but only once the session or the host
 * extension has accepted them.
 */
#include "ui/editor/edit/backend/SessionMaps.h"

#include "map/edits/EditSurvival.h"
#include "map/redetect/FrameDetection.h"
#include "processor/standalone/StandaloneWorkflow.h"

namespace bt6::ui::editor {
namespace {

/// The standalone program holds no recording, so what a restored state brought waits for its own. Kit mode's map
/// only ever comes from splitting a loaded recording, as live input adds no hits to it.
bool awaitsRecording(const SessionAccess& access)
{
    return access.context.host.isStandalone() && access.processor.standalone().recordingIdentity().isEmpty();
}

/// The export plays the map as it stood when it began, and the map goes on taking in what the export measures.
bool exportRuns(const SessionAccess& access)
{
    return access.context.renderingFile;
}

} // namespace

const map::HitMap& SessionEdits::hitMap() const
{
    // The capture view is tested first, as it shows the header of the map it stands for, which
    // need not be the active one. During an export the real map is still shown, though
    // refusesEdits() keeps it from being changed.
    const auto lock = access.lock();
    if (showsCapture())
        return headerOf(access.store.map(*access.captureStandsFor));
    // A restored state's hits are drawn once their recording is loaded again, not over no audio.
    if (awaitsRecording(access))
        return headerOf(editor.activeMap());
    return editor.activeMap();
}

bool SessionEdits::refusesEdits() const
{
    return showsCapture() || awaitsRecording(access) || exportRuns(access);
}

const map::HitMap& SessionEdits::headerOf(const map::HitMap& source) const
{
    // Copies the settings but neither hits nor edits, so those stay empty in headerMap. Both
    // callers share this one object: the reference stays the same, and the next call overwrites
    // its contents.
    headerMap.profile() = source.profile();
    headerMap.rate = source.rate;
    headerMap.factor = source.factor;
    headerMap.nextEditId = source.nextEditId;
    headerMap.timelineLength = source.timelineLength;
    headerMap.laneEnabled = source.laneEnabled;
    return headerMap;
}

std::uint64_t SessionEdits::mapGeneration() const
{
    const auto lock = access.lock();
    return access.session.plans.planGeneration();
}

std::string SessionEdits::recordingIdentity() const
{
    return access.processor.standalone().recordingIdentity().toStdString();
}

std::optional<map::MapKind> SessionEdits::setActiveBank(std::optional<map::MapKind> bank)
{
    const auto lock = access.lock();
    // Returns the former choice so that a caller can put it back. A set choice also ends the
    // capture view in showsCapture(), while nullopt leaves the bank to the map session.
    return std::exchange(editor.editorMapChoice, bank);
}

void SessionEdits::setCaptureView(bool capture, map::MapKind standingFor)
{
    access.captureStandsFor = capture ? std::optional(standingFor) : std::nullopt;
}

edit::EditId SessionEdits::removeHit(int lane, std::int64_t position)
{
    // This and the operations below differ only in the HitEditor method they name; the template in
    // the header adds the lock and the refusal. A refused edit returns an empty id.
    return edit(&map::HitEditor::removeHitEdit, lane, position);
}

edit::EditId SessionEdits::removeHitAt(int lane, std::int64_t position)
{
    return edit(&map::HitEditor::removeExactHitEdit, lane, position);
}

edit::EditId SessionEdits::addHit(int lane, std::int64_t position, float velocity, std::int64_t noteLength,
                                  float estimate, int choice)
{
    return edit(&map::HitEditor::addHitEdit, lane, position, velocity, noteLength, estimate, choice);
}

edit::EditId SessionEdits::moveHit(int lane, std::int64_t position, std::int64_t shift)
{
    return edit(&map::HitEditor::moveHitEdit, lane, position, shift);
}

edit::EditId SessionEdits::setHitVelocity(int lane, std::int64_t position, float velocity)
{
    return edit(&map::HitEditor::velocityHitEdit, lane, position, velocity);
}

edit::EditId SessionEdits::setHitDrum(int lane, std::int64_t position, int sample, int choice)
{
    return edit(&map::HitEditor::choiceHitEdit, lane, position, sample, choice);
}

edit::EditId SessionEdits::setHitLength(int lane, std::int64_t position, std::int64_t noteLength)
{
    return edit(&map::HitEditor::noteLengthHitEdit, lane, position, noteLength);
}

bool SessionEdits::revertEdits(std::span<const edit::EditId> ids)
{
    // False also when edits are refused, in which case no id has been looked at.
    return edit(&map::HitEditor::revertEdits, ids);
}

void SessionEdits::restoreEditId(edit::EditId current, edit::EditId former)
{
    const auto lock = access.lock();
    auto& edits = editor.activeMap().edits;
    // An edit that was made again has a new id, while its history still knows the old one. If it
    // is no longer there, nothing is touched and no rebuild runs.
    const auto remade = std::ranges::find(edits, current, &map::HitEdit::id);
    if (remade == edits.end())
        return;

    // Of two edits the later wins, so it also takes its old place among them.
    remade->id = former;
    // With ids 3, 5 and 8, giving 8 its former id 4 yields the order 3, 4, 5, so the edit with id
    // 5 wins over it again. The rebuild must follow the sort, as it is to see the final order.
    std::ranges::stable_sort(edits, {}, &map::HitEdit::id);
    access.loadout.mapLink.rebuild();
}

void SessionEdits::beginBatch()
{
    // The lock is released on return, so a batch is a state of the plans and not a hold on the
    // lock. Other threads can take the lock before endBatch().
    const auto lock = access.lock();
    access.session.plans.beginBatch();
}

void SessionEdits::endBatch()
{
    const auto lock = access.lock();
    access.session.plans.endBatch();
}

SessionDetection::~SessionDetection()
{
    // Releases a hold that is still set, which would otherwise outlast the editor in the session.
    // The qualified call names this class's version, the one that a destructor would reach anyway.
    if (isFrozen)
        SessionDetection::setFrozen(false);
}

void SessionDetection::storeProfile(const edit::DetectionProfile& profile)
{
    // A reference to the stored copy, so sanitize() corrects what the store holds and not the
    // caller's profile. It must run before the envelope settings are applied from it. Callers hold
    // the lock and have ruled out a running export.
    auto& stored = access.store.trackMap.profile() = profile;
    stored.sanitize();
    access.loadout.mapLink.applyEnvelopeSettings();
}

void SessionDetection::setDetectionProfile(const edit::DetectionProfile& profile)
{
    const auto lock = access.lock();
    if (exportRuns(access))
        return;
    storeProfile(profile);
    access.loadout.mapLink.rebuild();
}

void SessionDetection::previewDetectionProfile(const edit::DetectionProfile& profile)
{
    const auto lock = access.lock();
    // Stores the profile just as setDetectionProfile() does but leaves out the rebuild, so it can
    // be called often while a setting is being moved.
    if (!exportRuns(access))
        storeProfile(profile);
}

map::DetectionOptions SessionDetection::detectionOptions() const
{
    // Default options apply until the store is prepared.
    return access.store.prepared ? map::laneDetectionOptions : map::DetectionOptions();
}

void SessionDetection::redetectLane(int lane, map::Range range, const map::DetectionRunSettings& settings)
{
    const auto lock = access.lock();
    // Run over the saved columns, it would replace the hits that wait unseen and move the edits off them.
    if (!awaitsRecording(access) && !exportRuns(access))
        access.session.redetectLane(lane, range, settings);
}

void SessionDetection::setFrozen(bool frozen)
{
    const auto lock = access.lock();
    isFrozen = frozen;
    access.session.finishing.setEditorHold(frozen);
}

bool SessionDetection::showAnalysisProgress()
{
    const auto lock = access.lock();
    return access.session.finishing.analysisProgressDue();
}

std::vector<std::int64_t> SessionDetection::inputHitPositions(int lane) const
{
    const auto lock = access.lock();
    // The positions belong to the prepared track outside kit mode; in other states the list is
    // empty.
    if (!core::isLane(lane) || !access.store.prepared || access.store.kitMode)
        return {};
    return access.store.lastFlamPositions[lane];
}

std::vector<edit::SuppressedHit> SessionDetection::unmatchedInputHits(int lane) const
{
    // allLanesAnalysed() and inputHitPositions() take the same lock again below, which works
    // because a JUCE critical section can be re-entered by its own thread.
    const auto lock = access.lock();
    const auto& store = access.store;
    if (!core::isLane(lane) || store.kitMode)
        return {};
    // Until each enabled lane is analysed, the hits are worked out from the track's feature
    // columns. After that the recorded input positions serve.
    if (!allLanesAnalysed())
        return map::retriggerSuppressedHits(store.trackFeatures.columnView(lane), map::wholeTimeline,
                                            store.trackMap.profile(), store.sessionRate, store.decimation,
                                            detectionOptions());

    std::vector<edit::SuppressedHit> hits;
    // A position at which the track map has no hit is left out, as there is no velocity to show
    // for it.
    for (const auto position : inputHitPositions(lane))
        if (const auto* hit = store.trackMap.findHitAt(lane, position))
            hits.push_back({position, hit->velocity});
    return hits;
}

std::vector<edit::SuppressedHit> SessionDetection::previewDetection(int lane) const
{
    const auto lock = access.lock();
    const auto& store = access.store;
    auto options = detectionOptions();
    // Works on a copy of the options, so weak candidates are left out of this preview only.
    options.weakCandidates = false;
    const auto settings =
        map::makeDetectionRunSettings(store.trackMap.profile(), store.sessionRate, store.decimation, options);
    return map::detectFromFrames(store.trackFeatures.columnView(lane), map::wholeTimeline, settings).suppressed;
}

bool SessionDetection::allLanesAnalysed() const
{
    const auto lock = access.lock();
    const auto& track = access.store.trackMap;
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (track.isEnabled(lane) &&
            !std::ranges::all_of(track.hitsIn(lane), [](const auto& hit) { return hit.has(map::Hit::WithSoft); }))
            return false;
    return true;
}

bool SessionDetection::redetect(bool (map::MapSession::*forget)())
{
    const auto lock = access.lock();
    // The order matters: while the capture is shown, the session's method is not called at all, so
    // nothing is forgotten.
    if (access.captureStandsFor || !(access.session.*forget)())
        return false;
    access.context.auditionCache.invalidate();
    return true;
}

bool SessionDetection::requestAnalysis()
{
    const auto lock = access.lock();
    // The binding is tested before the extension is used, and the request itself comes last. A
    // false result leaves the audition cache as it was.
    if (access.captureStandsFor || !access.context.isAraBound() || !access.context.extensions.ara->redetectTrack())
        return false;
    access.context.auditionCache.invalidate();
    return true;
}

map::RedetectLoss SessionDetection::editCounts(bool kitMapOnly) const
{
    const auto lock = access.lock();
    // While the host plays, all counts are zero.
    if (access.context.engine.hostPlaying())
        return {};

    const auto kit = map::redetectLoss(access.store.kitMap);
    const auto track = kitMapOnly ? map::RedetectLoss() : map::redetectLoss(access.store.trackMap);
    // Sums both maps field by field: 2 added hits in the kit map and 3 in the track map give 5, or
    // 2 with kitMapOnly, where the track's part is all zeros.
    return {kit.addedCleared + track.addedCleared, kit.similarRestored + track.similarRestored,
            kit.changesCleared + track.changesCleared, kit.changesKept + track.changesKept};
}

} // namespace bt6::ui::editor
