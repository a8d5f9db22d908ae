/*
 * Keeps the state that the editor's parts share and decides when what was derived from the backend
 * must be rebuilt and who is told. Reads are lazy: a hit list is rebuilt on access when its stamp
 * differs from `staleSerial`, which also moves when the backend's map generation is seen to
 * change. State changes end in `flushChanges`, which marks first and notifies after, so listeners
 * that read back get fresh lists. Batches hold the notices until the outermost `endBatch`.
 */
#include "ui/edit/EditViewModel.h"

#include "core/log/Trace.h"

namespace bt6::ui::edit {

// The bases are constructed before this class's members, so their constructors may keep the
// reference but must not use the model through it.
EditViewModel::EditViewModel()
    : HitSelection(*this), HitFacts(*this), HitEdits(*this), DetectionTuning(*this), LaneSettings(*this)
{}

// Drops the pending hits, where `selectLane` flushes them. The notice comes last, when the
// selection and the backend's capture view already agree with the new state.
void EditViewModel::startOver()
{
    dropPendingHits();
    setSelection(std::nullopt);
    backend().setCaptureView(capturing, shownMap());
    flushChanges();
}

void EditViewModel::attachBackend(EditBackend* newBackend)
{
    // Must come before the swap, so that the preview ends on the backend that was attached until
    // now.
    endDetectionPreview();
    attached = newBackend != nullptr ? newBackend : &emptyBackend;
    startOver();
}

void EditViewModel::setMode(ViewMode newMode)
{
    const auto before = std::exchange(viewMode, newMode);
    // Only crossing into or out of Live moves the epoch; Kit to Track starts over but leaves it.
    if ((before == ViewMode::Live) != (newMode == ViewMode::Live))
        ++epoch;
    if (before != newMode)
        startOver();
}

void EditViewModel::setCaptureView(bool shouldCapture)
{
    if (std::exchange(capturing, shouldCapture) != shouldCapture)
        startOver();
}

void EditViewModel::startTimelineAfresh()
{
    ++epoch;
    setSelection(std::nullopt);
    flushChanges();
}

void EditViewModel::selectLane(int chosen)
{
    chosen = std::clamp(chosen, 0, core::laneCount - 1);
    if (chosen == lane)
        return;
    // Flushed while `lane` still names the lane being left.
    flushPendingHits();
    lane = chosen;
    forgetLayerTarget();
    setSelection(std::nullopt);
    flushChanges();
}

void EditViewModel::markStale() const
{
    ++staleSerial;
    // Three flushes in one batch move `staleSerial` by three but `generation` by one, because the
    // first sets `batchCounted`.
    if (!isBatching() || !batchCounted)
        ++generation;
    batchCounted = isBatching();
}

std::uint64_t EditViewModel::changeGeneration() const
{
    // The map's change is noticed only when someone asks, which is why a const read may move the
    // counters.
    if (const auto now = backend().mapGeneration(); std::exchange(lastMapGeneration, now) != now)
        markStale();
    return generation;
}

std::uint64_t EditViewModel::staleGeneration() const
{
    changeGeneration();
    return staleSerial;
}

const EditViewModel::LaneList& EditViewModel::listOf(int listed) const
{
    listed = core::isLane(listed) ? listed : 0;
    auto& list = lists[listed];
    // Taken before the generation is read, so that the stamp and the map it describes belong
    // together. `builtAt` starts at 0 and `staleSerial` at 1, so the first access builds.
    const auto reading = backend().lockReads();
    if (const auto now = staleGeneration(); std::exchange(list.builtAt, now) != now) {
        list.hits.clear();
        list.indexOfKey.clear();
        if (showsHits())
            list.hits = logic::buildLaneHits(backend().hitMap(), backend().activeBank(), listed, backend().decimation(),
                                             backend().inputHitPositions(listed));
        for (std::size_t i = 0; i < list.hits.size(); ++i)
            list.indexOfKey.emplace_hint(list.indexOfKey.end(), list.hits[i].key.position, i);
    }
    return list;
}

const std::vector<LaneHit>& EditViewModel::laneHits(int listed) const
{
    return listOf(listed).hits;
}

const LaneHit* EditViewModel::hitAt(HitKey key) const
{
    // `listOf` would answer for lane 0 instead.
    if (!core::isLane(key.lane))
        return nullptr;
    const auto& list = listOf(key.lane);
    const auto found = list.indexOfKey.find(key.position);
    return found != list.indexOfKey.end() ? &list.hits[found->second] : nullptr;
}

const map::HitEdit* EditViewModel::findHitEdit(decltype(map::HitEdit::kind) kind, HitKey key) const
{
    const auto reading = backend().lockReads();
    const auto& edits = backend().hitMap().edits;
    // Searched from the back, so the latest of several matching edits wins.
    const auto found = std::find_if(edits.rbegin(), edits.rend(), [&](const map::HitEdit& edit) {
        return edit.kind == kind && HitKey{edit.lane, edit.position} == key;
    });
    return found != edits.rend() ? &*found : nullptr;
}

std::int64_t EditViewModel::windowShift(int onLane, std::int64_t position) const
{
    const auto reading = backend().lockReads();
    return logic::windowShiftOf(backend().hitMap(), onLane, position, backend().decimation());
}

std::int64_t EditViewModel::sessionSpanSamples() const
{
    const auto reading = backend().lockReads();
    if (const auto length = backend().hitMap().timelineLength; length != map::unknownLength)
        return length;

    std::int64_t columns = 0;
    for (int each = 0; each < core::laneCount; ++each)
        columns = std::max({columns, std::ssize(backend().trackPeaks(each)), std::ssize(backend().inputPeaks(each))});
    // The longest lane decides: with 200 and 350 columns the span is 350 blocks. With no peaks it
    // is one second.
    return columns > 0 ? columns * peakBlockSamples() : backend().sampleRate();
}

std::int64_t EditViewModel::timelineSamples() const
{
    if (viewMode != ViewMode::Live)
        return sessionSpanSamples();
    const auto reading = backend().lockReads();
    const auto columns = std::ssize(backend().capturePeaks());
    return columns > 0 ? columns * peakBlockSamples() : backend().sampleRate();
}

bool EditViewModel::timelineOpenEnded() const
{
    const auto reading = backend().lockReads();
    return viewMode == ViewMode::Live || backend().hitMap().timelineLength == map::unknownLength;
}

bool EditViewModel::transportActive() const
{
    // In Live, 0 ready samples already count as active; only a negative count does not.
    return viewMode == ViewMode::Live ? backend().captureReadySamples() >= 0 : backend().isPlaying();
}

void EditViewModel::setVisibleSeconds(float seconds)
{
    if (seconds != visibleSeconds())
        writePanelState([seconds](state::EditPanelState& panels) { panels.editWindow = seconds; });
}

bool EditViewModel::perform(std::unique_ptr<EditCmdBase> command, bool newStep, const char* stepName)
{
    if (command->editsHitMap() && (editsBlocked() || !showsHits()))
        return false;

    // Refused commands have returned by now, but one that fails later still counts.
    ++performed;
    const auto reading = backend().lockReads();
    command = bindToContext(std::move(command), *this);
    return historySink != nullptr ? historySink->perform(std::move(command), *this, newStep, stepName) : command->apply(*this);
}

void EditViewModel::notifyChanged()
{
    // Also clears the flag when the notice goes out.
    heldNotice = isBatching() || closingBatch;
    if (heldNotice)
        return;
    if (viewListener)
        viewListener();
    if (rootListener)
        rootListener();
}

void EditViewModel::flushChanges()
{
    markStale();
    notifyChanged();
}

void EditViewModel::beginBatch()
{
    if (batchDepth++ == 0)
        backend().beginBatch();
}

void EditViewModel::endBatch()
{
    if (batchDepth == 0 || --batchDepth > 0)
        return;

    // The depth is already 0, so this flag is what holds back notices raised during the closing
    // steps.
    closingBatch = true;
    // Storing the new map generation here keeps `changeGeneration` from counting the same rebuild
    // again.
    backend().endBatch();
    // The rebuild counts as the batch's change unless the batch has counted one; the listeners hear of it either way.
    if (const auto now = backend().mapGeneration(); std::exchange(lastMapGeneration, now) != now) {
        ++staleSerial;
        if (!std::exchange(batchCounted, false))
            ++generation;
        notifyChanged();
    }
    // Runs after the rebuild, so the selection is applied against the new map, and before the held
    // notice is sent.
    applyPendingSelection();
    batchCounted = false;
    closingBatch = false;
    if (heldNotice)
        notifyChanged();
}

void EditViewModel::recordSimilarRefusal(bool keepSimilar, logic::similarrefusal::Reason reason, const std::optional<SimilarInfo>& info)
{
    constexpr std::uint16_t refusalTrace = 0x842;
    // Without `info` the counts are those of a default `SimilarInfo`.
    if (const auto counts = info.value_or(SimilarInfo()); traceHook)
        traceHook(core::formatTraceLine(refusalTrace, {keepSimilar, reason, counts.candidateCount, counts.analysedCount, counts.unavailableHits.size()}));
}

} // namespace bt6::ui::edit
