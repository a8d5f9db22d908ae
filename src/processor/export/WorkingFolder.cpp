/*
 * Gives each process private folders under one shared root and clears away those whose process has
 * ended. Creating a folder checks the free space, names the folder after the process id and a
 * random id, and writes a stamp holding the same process id. The sweep reads both back to decide
 * who owns a folder. Deletion goes through one guarded function, whether it comes from a release
 * or from the sweep. The remaining code sizes the space needed and words each outcome for the
 * user.
 */
#include "processor/export/WorkingFolder.h"

#include "core/Paths.h"
#include "platform/System.h"
#include "processor/export/ExportTexts.h"

#include <limits>
#include <optional>

namespace bt6::standalone {
namespace {

constexpr const char* stampName = "owner.stamp";
constexpr const char* stampHead = "bt6-workspace 1\n";
// Any number of 18 digits fits in 64 signed bits, so parsing cannot overflow.
constexpr int maxNumberDigits = 18;
constexpr int uniqueIdDigits = 32;

juce::File workspaceRoot()
{
    return paths::appDataFolder().getChildFile("Workspace");
}

std::optional<std::int64_t> parseDigits(const juce::String& digits)
{
    if (digits.isEmpty() || digits.length() > maxNumberDigits || !digits.containsOnly("0123456789"))
        return std::nullopt;
    return digits.getLargeIntValue();
}

/// The process id in "<id>-<32 hex digits>"; nothing for a folder that is not one of ours.
std::optional<std::int64_t> parseWorkFolderName(const juce::String& name)
{
    const auto digits = name.upToFirstOccurrenceOf("-", false, false);
    const auto uniqueId = name.fromFirstOccurrenceOf("-", false, false);
    // A process id has one spelling only: "42-..." can be ours, "042-..." cannot.
    const bool hasLeadingZero = digits.length() > 1 && digits[0] == '0';
    if (hasLeadingZero || uniqueId.length() != uniqueIdDigits || !uniqueId.containsOnly("0123456789abcdef"))
        return std::nullopt;
    return parseDigits(digits);
}

std::optional<std::int64_t> readStampValue(const juce::String& stamp, const juce::String& name)
{
    // The line break before the name ties the match to the start of a line. In a stamp with the
    // line "pid 4242", asking for "pid" yields "4242", up to the next line break.
    const auto text = stamp.fromFirstOccurrenceOf("\n" + name + " ", false, false).initialSectionNotContaining("\r\n");
    const bool negative = text.startsWithChar('-');
    const auto magnitude = parseDigits(text.substring(negative ? 1 : 0));
    return magnitude && negative ? -*magnitude : magnitude;
}

std::optional<std::int64_t> stampedOwner(const juce::File& folder)
{
    const auto stamp = folder.getChildFile(stampName).loadFileAsString();
    if (!stamp.startsWith(stampHead) || !readStampValue(stamp, "created"))
        return std::nullopt;
    const auto owner = readStampValue(stamp, "pid");
    // An empty optional compares as less than any number, so a missing id and a negative one both
    // end as nothing.
    return owner >= 0 ? owner : std::nullopt;
}

bool writeStamp(const juce::File& folder)
{
    const auto text = stampHead + ("pid " + juce::String(platform::processId())) + "\ncreated " +
                      juce::String(juce::Time::currentTimeMillis()) + "\n";
    // The explicit "\n" keeps line ends the same on every platform; with "\r\n" the check against
    // stampHead would fail.
    return folder.getChildFile(stampName).replaceWithText(text, false, false, "\n");
}

void removeWorkFolder(const juce::File& folder)
{
    // Guards a recursive delete: the folder must exist, sit directly below the root and carry a
    // name of our form. The empty File of an object that holds nothing stops here too. `false`
    // keeps JUCE from following symbolic links.
    if (folder.isDirectory() && folder.getParentDirectory() == workspaceRoot() &&
        parseWorkFolderName(folder.getFileName()))
        folder.deleteRecursively(false);
}

bool isAbandoned(const juce::File& folder, const std::function<bool(std::int64_t)>& isProcessAlive)
{
    // Without a readable stamp the name alone decides. For "4242-...", a stamp that says 4242, or
    // none, leaves it to whether process 4242 is alive; a stamp that says 5000 contradicts the
    // name and the folder stays. This process's own folders are never taken.
    const auto owner = parseWorkFolderName(folder.getFileName());
    return owner && *owner != platform::processId() && stampedOwner(folder).value_or(*owner) == *owner &&
           !isProcessAlive(*owner);
}

} // namespace

WorkspaceOutcome workspaceOutcome(WorkspaceCode code)
{
    switch (code) {
    case WorkspaceCode::NoAudio:
        return {code, "That file has no audio in it",
                "Brontal opened the file but found no audio in it, so there was nothing to load. Nothing that was "
                "already loaded has changed."};
    case WorkspaceCode::NoSpace:
        return {code, "There is not enough disk space",
                "Brontal needs working space on disk to open a track of this length, and the volume does not have it. "
                "Nothing was written, and nothing that was already loaded has changed."};
    case WorkspaceCode::NoFolder:
        return {code, "Brontal could not make a working folder",
                "Brontal could not create its working folder, so nothing was written. Check that the data folder "
                "exists and can be written to."};
    case WorkspaceCode::NoWorkingFile:
        return {code, "Brontal could not start the working file",
                "Brontal could not open its working file for writing, so nothing was written. Check that the data "
                "folder can be written to."};
    case WorkspaceCode::WriteFailed:
        return {code, "The working file could not be written",
                "Writing the working copy of this track stopped part way, most likely because the volume filled up. "
                "The whole working folder was removed and nothing that was already loaded has changed."};
    case WorkspaceCode::ReadFailed:
        return {code, "That file could not be read to the end",
                "Reading this file stopped part way, so no map was built from it. A map built from a partly read track "
                "would be wrong in ways nothing could see, so nothing was committed and nothing that was already "
                "loaded has changed."};
    case WorkspaceCode::Ok: break;
    }
    return {code};
}

std::int64_t workspaceBytesFor(std::int64_t frames) noexcept
{
    constexpr std::int64_t marginBytes = 64 << 20;
    constexpr std::int64_t bytesPerFrame = 2 * sizeof(float);
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();

    // Dividing the limit avoids the overflow that multiplying first would risk; a count too large
    // yields the largest value, which no volume can offer.
    if (frames > (largest - marginBytes) / bytesPerFrame)
        return largest;
    // Eight bytes a frame plus 64 MiB: 48000 frames need 384000 + 67108864 = 67492864 bytes. A
    // negative count is taken as 0.
    return std::max<std::int64_t>(frames, 0) * bytesPerFrame + marginBytes;
}

WorkspaceOutcome WorkingFolder::create(std::int64_t bytesNeeded)
{
    // Goes first so that the space of the old folder counts as free below. It also means that a
    // failed call leaves no folder held.
    release();

    const auto root = workspaceRoot();
    if (!root.createDirectory())
        return workspaceOutcome(WorkspaceCode::NoFolder);

    if (const std::int64_t bytesFree = root.getBytesFreeOnVolume(); bytesFree < 0 || bytesFree < bytesNeeded) {
        auto outcome = workspaceOutcome(WorkspaceCode::NoSpace);
        // Replaces the general wording with the actual numbers; the title stays.
        outcome.detail = trackSpaceMessage(bytesNeeded, bytesFree);
        outcome.bytesNeeded = bytesNeeded;
        outcome.bytesFree = bytesFree;
        return outcome;
    }

    // JUCE writes the Uuid as 32 lower-case hex digits without dashes, the form that
    // parseWorkFolderName demands. `held` is set before the folder exists, so that release() can
    // remove one whose stamp could not be written.
    held = root.getChildFile(juce::String(platform::processId()) + "-" + juce::Uuid().toString());
    if (!held.createDirectory() || !writeStamp(held)) {
        release();
        return workspaceOutcome(WorkspaceCode::NoFolder);
    }
    return {};
}

void WorkingFolder::release()
{
    // `held` is emptied before the delete, so a second release, or the destructor after one, finds
    // nothing to do.
    removeWorkFolder(std::exchange(held, juce::File()));
}

SweepCounts sweepStaleWorkFolders(const std::function<bool(std::int64_t)>& isProcessAlive)
{
    SweepCounts counts;
    // Looks at direct subfolders only. Those with foreign names are counted as kept.
    for (const auto& folder : workspaceRoot().findChildFiles(juce::File::findDirectories, false)) {
        ++counts.seen;
        if (isAbandoned(folder, isProcessAlive ? isProcessAlive : platform::mayBeRunning)) {
            removeWorkFolder(folder);
            ++counts.removed;
        } else {
            ++counts.kept;
        }
    }
    return counts;
}

} // namespace bt6::standalone
