/*
 * Stores a MIDI clip for dragging under a temporary folder named after the process, in a subfolder
 * named after the checksum of the clip's bytes. storeClip goes from the note check through writing
 * to removing the sibling subfolders. removeClipsOfEarlierRuns works one level higher, on the
 * folders of other processes.
 */
#include "processor/midi/ClipFolder.h"

#include "core/Utf8.h"
#include "core/bytes/Crc32c.h"
#include "midi/clip/ClipFile.h"
#include "platform/FileReplace.h"
#include "platform/System.h"
#include "platform/UserFolders.h"

#include <algorithm>

namespace bt6 {

namespace {

/// A process's folder is named with this and its id.
constexpr auto folderPrefix = "Brontal6 MIDI ";

juce::File temporaryFolder()
{
    return juce::File(core::utf8(platform::temporaryFolder()));
}

bool hasNotes(const midi::ClipRequest& request)
{
    if (request.allLanes)
        return !std::ranges::all_of(request.notes, &std::vector<midi::ClipNote>::empty);
    // A lane out of range is judged by the kick's notes, which keeps the index inside the array.
    return !request.notes[static_cast<std::size_t>(core::isLane(request.lane) ? request.lane : core::Lane::Kick)]
                .empty();
}

/// A clip is written when a drag starts, so the earlier drags have ended and their hosts have taken their files.
void removeOtherClips(const juce::File& ownFolder, const juce::File& newest)
{
    for (const auto& folder : ownFolder.findChildFiles(juce::File::findDirectories, false))
        if (folder != newest && !folder.isSymbolicLink())
            folder.deleteRecursively();
}

} // namespace

juce::File storeClip(const midi::ClipRequest& request, const juce::String& fileName)
{
    if (!hasNotes(request))
        return {};

    const auto bytes = writeClipFile(request);
    const auto ownFolder = temporaryFolder().getChildFile(folderPrefix + juce::String(platform::processId()));
    // Equal bytes give the same folder, so dragging an unchanged clip again yields the same path,
    // while changed notes or tempo lead to another one.
    const auto folder = ownFolder.getChildFile(juce::String::toHexString(fmt::crc32c::of(bytes)));
    const auto file = folder.getChildFile(fileName);
    if (!folder.createDirectory() || !fs::replaceContent(file.getFullPathName().toStdString(), bytes))
        return {};
    // Runs after the write has succeeded, so a failed one leaves the earlier clips in place.
    removeOtherClips(ownFolder, folder);
    return file;
}

void removeClipsOfEarlierRuns()
{
    const juce::String prefix = folderPrefix;
    // The process id is read back from the text behind the prefix, so this must match the name
    // that storeClip builds.
    for (const auto& folder : temporaryFolder().findChildFiles(juce::File::findDirectories, false, prefix + "*"))
        if (!folder.isSymbolicLink() &&
            !platform::mayBeRunning(folder.getFileName().substring(prefix.length()).getLargeIntValue()))
            folder.deleteRecursively();
}

} // namespace bt6
