/*
 * Loads the set editor's working copies into lanes and puts the lanes' own sets back. Each lane
 * has at most one entry in `loading`, which holds the ticket of its preview and the newest path
 * waiting behind it. previewEnded clears the entry and starts the waiting copy.
 */
#include "processor/loading/EditorPreview.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "state/UnsavedFolder.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceOwnSetReloaded = 3079, tracePreviewFailed = 3097;

/// A preview that has not loaded after this long is no longer waited for.
constexpr double patienceMs = 10000.0;

} // namespace

void EditorPreview::queueEditorPreview(int lane, const std::string& path)
{
    if (!core::isLane(lane) || !isUnsavedQubPath(path))
        return;
    // A newer path replaces the one that waits: if B and then C arrive while A loads, C follows A
    // and B is never loaded. After ten seconds the new copy is requested at once.
    if (isLoading(lane) && context.clock.nowMillis() - loading[lane]->requestedAtMs < patienceMs)
        loading[lane]->waitingPath = path;
    else
        requestEditorPreview(lane, path);
}

void EditorPreview::requestEditorPreview(int lane, const std::string& path)
{
    if (!core::isLane(lane) || sets.requests.isChoiceInFlight(lane))
        return;
    loader.loadQubAsync({.lane = lane, .path = path, .isPreview = true},
                        [=, this](const QubLoadOutcome& outcome) { previewEnded(lane, path, outcome); });
    // Filled in after the load is asked for, so that the latest ticket is this preview's. The new
    // entry also drops any path that was waiting, which is older than this one.
    loading[lane] = Loading{sets.requests.latest(lane), context.clock.nowMillis(), {}};
}

void EditorPreview::previewEnded(int lane, const std::string& path, const QubLoadOutcome& outcome)
{
    if (!outcome.error.empty()) {
        log::trace(tracePreviewFailed, {lane, outcome.errorKind, outcome.errorDetail}, fs::fileName(path));
        failure = {failure.count + 1, lane, outcome.error};
    }
    // The entry is emptied before the next request, which fills it again. A waiting copy is loaded
    // even when this one has failed.
    if (const auto ended = std::exchange(loading[lane], {}); ended && !ended->waitingPath.empty())
        requestEditorPreview(lane, ended->waitingPath);
}

void EditorPreview::endEditorPreview(int lane)
{
    if (!core::isLane(lane))
        return;
    // Cancels only while the preview's ticket is current, so another load of the lane goes on. The
    // check needs the entry, which is therefore reset afterwards, along with any waiting path.
    if (isLoading(lane))
        sets.requests.cancel(lane);
    loading[lane].reset();
    // A load that overtook the preview, such as the reload after a save, replaces the copy itself and must land.
    if (!sets.details(lane).previewPath.empty() && !sets.requests.isInFlight(lane))
        reloadOwnSet(lane);
}

void EditorPreview::reloadOwnSet(int lane)
{
    const auto path = sets.path(lane);
    log::trace(traceOwnSetReloaded, {lane}, fs::fileName(path));
    if (!path.empty())
        loader.loadQubAsync({.lane = lane, .path = path});
}

void EditorPreview::resyncUnsavedPreviews()
{
    const bool editsASet = !context.retainedState.unsaved.editorSource.empty();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto instrument = context.engine.laneInstrument(lane);
        // A lane whose own set lies in the unsaved folder is not playing a copy, because its
        // instrument comes from its own path.
        const bool playsCopy =
            instrument && !comesFrom(instrument, sets.path(lane)) && isUnsavedQubPath(originPath(*instrument));
        const auto wanted = editsASet ? unsaved.unsavedQubPathForLane(lane) : std::string();

        // Names the copy that is heard now, even if a different one is wanted and is queued below.
        // It is empty when the lane plays its own set or no copy is wanted.
        sets.details(lane).previewPath = playsCopy && !wanted.empty() ? originPath(*instrument) : std::string();
        if (wanted.empty() && playsCopy)
            reloadOwnSet(lane);
        else if (!wanted.empty() && !comesFrom(instrument, wanted))
            queueEditorPreview(lane, wanted);
    }
}

} // namespace bt6
