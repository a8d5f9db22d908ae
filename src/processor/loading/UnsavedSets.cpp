#include "processor/loading/UnsavedSets.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "library/cache/AudioFileCache.h"
#include "platform/PathText.h"
#include "state/UnsavedFolder.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceDiscarded = 528, traceSnapshotReplaced = 530;
constexpr int idDigits = 16;

} // namespace

bool isCachedSetOf(const std::string& audioPath, const std::string& setPath)
{
    return fs::isAudioFileExtension(audioPath) && isUnsavedQubPath(setPath) &&
           fs::fileName(core::AudioFileCache::cachePathFor(audioPath)) == fs::fileName(setPath);
}

const std::string& UnsavedSets::instanceId()
{
    if (id.empty()) {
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
    const bool isOfLaneSet = set.present && (set.path == source || isCachedSetOf(set.path, source));
    return source.empty() || isOfLaneSet ? record.editorSnapshot : std::string();
}

int UnsavedSets::discardUnsavedQubs(int lane, const std::string& stem)
{
    ++changeCount;
    int count = deleteUnsavedSetsWithPrefix(unsavedFolder().getChildFile(core::utf8(instanceId())), stem);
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

void UnsavedSets::forgetSnapshotUnless(int lane, const std::string& loadedPath)
{
    if (!hasSnapshotFor(lane) || record.editorSnapshot == loadedPath)
        return;
    log::trace(traceSnapshotReplaced, {lane}, fs::fileName(record.editorSnapshot));
    ++changeCount;
    record.clearEditor();
}

} // namespace bt6
