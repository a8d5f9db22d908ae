/*
 * Keeps track of the one editor working copy in the retained record and deletes snapshot files
 * that it supersedes. A worker's snapshot carries the generation at which it was handed over; each
 * discard raises the counter, so recordSnapshot can recognise and delete a late arrival. File
 * deletion is confined to the lane's own work: a copy that belongs to another lane is spared.
 * Separate per-lane flags and counters tell of edits that are not yet in the record.
 */
#include "processor/loading/UnsavedSets.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "library/cache/AudioFileCache.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "state/UnsavedFolder.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceDiscarded = 528, traceSnapshotReplaced = 530;
constexpr std::uint16_t traceSnapshotRecorded = 3074, traceStaleSnapshot = 3075, traceSnapshotFailed = 3076;
constexpr int idDigits = 16;
constexpr std::size_t workingNameLength = 20; ///< the shortest "<16 hex digits>-<n>.qub"

/// The series that a working file "<16 hex digits>-<number>.qub" belongs to; empty for any other name.
std::string seriesOf(const std::string& fileName)
{
    const auto dash = fileName.find('-');
    if (dash != idDigits || !fileName.ends_with(".qub") || fileName.size() < workingNameLength - 1)
        return {};
    const auto tag = fileName.substr(0, idDigits);
    // The 5 stands for the dash and \".qub\". For \"0123456789abcdef-12.qub\", 23 characters, this
    // leaves 23 - 16 - 5 = 2, the digits \"12\".
    const auto number = fileName.substr(idDigits + 1, fileName.size() - idDigits - 5);
    const bool hex = tag.find_first_not_of("0123456789abcdef") == std::string::npos;
    const bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    return hex && digits ? tag : std::string();
}


} // namespace

bool isCachedSetOf(const std::string& audioPath, const std::string& setPath)
{
    return fs::isAudioFileExtension(audioPath) && isUnsavedQubPath(setPath) &&
           fs::fileName(core::AudioFileCache::cachePathFor(audioPath)) == fs::fileName(setPath);
}

const std::string& UnsavedSets::instanceId()
{
    if (id.empty()) {
        // The id is made on first use. The seed mixes the object's address with the clock ticks,
        // and padding keeps the length fixed: \"1a2b\" becomes \"0000000000001a2b\".
        juce::Random random(reinterpret_cast<std::intptr_t>(this) ^ juce::Time::getHighResolutionTicks());
        id = juce::String::toHexString(random.nextInt64()).paddedLeft('0', idDigits).toStdString();
    }
    return id;
}

void UnsavedSets::leaveFolderTo(const std::string& restoredId)
{
    if (id == restoredId)
        id.clear();
}

bool UnsavedSets::hasSnapshotFor(int lane) const
{
    return record.editorLane == lane && !record.editorSnapshot.empty();
}

std::string UnsavedSets::unsavedQubPathForLane(int lane) const
{
    if (!core::isLane(lane) || !record.present || !hasSnapshotFor(lane) || !isUnsavedQubPath(record.editorSnapshot))
        return {};
    const auto& set = context.retainedState.laneSets[lane];
    const auto& source = record.editorSource;
    // The copy counts only while the lane still has the set that the work began from, either under
    // that path or as the audio file whose cached set it is. Work without a source has nothing to
    // compare and is accepted.
    const bool isOfLaneSet = set.present && (set.path == source || isCachedSetOf(set.path, source));
    return source.empty() || isOfLaneSet ? record.editorSnapshot : std::string();
}

int UnsavedSets::discardUnsavedQubs(int lane, const std::string& stem)
{
    // Raised before any deletion, so a snapshot still being written is treated as stale when it
    // arrives.
    ++changeCount;
    // Two new sets of different lanes may share a series; the other lane's copy stays.
    const bool othersWork = record.present && !record.editorSnapshot.empty() && record.editorLane != lane;
    const auto kept = othersWork ? fs::fileName(record.editorSnapshot) : std::string();
    int count = deleteUnsavedSetsWithPrefix(unsavedFolder().getChildFile(core::utf8(instanceId())), stem, kept);
    if (hasSnapshotFor(lane)) {
        // A restored session's working copy lies in the folder of the instance that saved it.
        if (isUnsavedQubPath(record.editorSnapshot))
            count +=
                deleteUnsavedSetsWithPrefix(juce::File(core::utf8(record.editorSnapshot)).getParentDirectory(), stem);
        record.clearEditor();
    }
    log::trace(traceDiscarded, {lane, count}, stem);
    return count;
}

// Loading the working copy itself keeps the record. For another path only the record is cleared,
// not the file, and snapshots still under way become stale.
void UnsavedSets::forgetSnapshotUnless(int lane, const std::string& loadedPath)
{
    if (!hasSnapshotFor(lane) || record.editorSnapshot == loadedPath)
        return;
    log::trace(traceSnapshotReplaced, {lane}, fs::fileName(record.editorSnapshot));
    ++changeCount;
    record.clearEditor();
}

bool UnsavedSets::recordSnapshot(const WrittenSnapshot& written)
{
    const int lane = std::clamp(written.lane, 0, core::laneCount - 1);
    // Checked before the generation, since a failed write has no file to remove; the record keeps
    // its earlier copy.
    if (written.path.empty()) {
        log::trace(traceSnapshotFailed, {lane, static_cast<std::int64_t>(written.editCount)});
        return false;
    }
    // A job handed over at generation 4 that arrives after a discard has made it 5 is refused, and
    // its file goes with it.
    if (written.generation != changeCount) {
        log::trace(traceStaleSnapshot,
                   {lane, static_cast<std::int64_t>(written.editCount), written.generation, changeCount}, written.path);
        fs::removeFile(written.path);
        return false;
    }

    // Both values must be read before the record is overwritten, as the clean-up below depends on
    // them.
    const std::string previous = record.editorSnapshot;
    const bool previousWasLanes = record.present && record.editorLane == lane;
    record.present = true;
    record.tag = instanceId();
    record.editorLane = static_cast<std::uint8_t>(lane);
    record.dirty = true;
    // The record keeps one byte, so 300 is stored as 255 and a negative kind as 0.
    record.provenance = static_cast<std::uint8_t>(std::clamp(written.kind, 0, 255));
    record.editorStamp = written.editCount;
    record.editorSource = written.source;
    record.editorSnapshot = written.path;
    log::trace(traceSnapshotRecorded, {lane, static_cast<std::int64_t>(written.editCount)}, written.path);

    const auto folder = unsavedFolder().getChildFile(core::utf8(instanceId())).getFullPathName().toStdString();
    const bool inFolder = !previous.empty() && fs::parentPath(previous) == folder && isUnsavedQubPath(previous);
    // The former copy is deleted only if it was this lane's, lies directly in this instance's
    // folder, and is neither the new file nor the one that the editor opened.
    if (previousWasLanes && inFolder && previous != written.path && previous != written.laneWorkingFile)
        fs::removeFile(previous);
    // True for the first snapshot after the editor reopened a recorded copy. From the next one on,
    // the previous file is a snapshot, so the folder is not searched again.
    if (previousWasLanes && !written.laneWorkingFile.empty() && written.laneWorkingFile == previous)
        dropOlderOfSeries(written);
    return true;
}

void UnsavedSets::dropOlderOfSeries(const WrittenSnapshot& written)
{
    const auto tag = seriesOf(fs::fileName(written.path));
    if (tag.empty())
        return;
    const auto folder = unsavedFolder().getChildFile(core::utf8(instanceId())).getFullPathName().toStdString();
    // Two names survive, the new snapshot and the file that the editor opened. If these end in -5
    // and -3, a -4 of the same series goes; the numbers themselves are not compared.
    const auto keptNew = fs::fileName(written.path), keptOld = fs::fileName(written.laneWorkingFile);
    for (const auto& entry : fs::listDirectory(folder))
        if (!entry.isDirectory && entry.name.size() > workingNameLength && entry.name.starts_with(tag + "-") &&
            entry.name.ends_with(".qub") && entry.name != keptNew && entry.name != keptOld)
            fs::removeFile(fs::joinPath(folder, entry.name));
}

void UnsavedSets::setLaneDirty(int lane, bool dirty)
{
    if (core::isLane(lane))
        laneDirty[lane] = dirty;
}

void UnsavedSets::snapshotStarted(int lane)
{
    // A count, not a flag, because a second snapshot of the lane may start before the first has
    // ended.
    if (core::isLane(lane))
        ++pendingSnapshots[lane];
}

void UnsavedSets::snapshotEnded(int lane)
{
    // Stops at zero, so an unmatched end cannot hide a snapshot that starts later.
    if (core::isLane(lane) && pendingSnapshots[lane] > 0)
        --pendingSnapshots[lane];
}

} // namespace bt6
