/*
 * Recognises temporary files by name and clears out those that an interrupted write left behind.
 * Names carry the evidence: a marker with a process id tells whether the writer may still be
 * alive, while names without one leave only the file's age to judge by. The sweep takes a name
 * test from its caller, then applies its own checks of type, time and writer before it deletes.
 */
#include "platform/StaleDrafts.h"

#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/System.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

namespace bt6::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view markerStart = ".bt6w-";
constexpr std::string_view draftEnd = ".tmp";
constexpr std::string_view fixedDraftEnd = ".bt6tmp";
constexpr std::string_view juceDraftMark = "_temp";

/// Taken when the library is loaded, which is never before the process began.
const stdfs::file_time_type loadedAt = stdfs::file_time_type::clock::now();

/// The writer's process id in a draft's name, or -1.
std::int64_t writerOf(const std::string& fileName)
{
    // The last marker counts, since the target's own name may hold one too:
    // "a.wav.bt6w-4321-7.tmp" gives 4321.
    const auto at = fileName.rfind(markerStart);
    if (at == std::string::npos)
        return -1;
    std::int64_t id = 0;
    std::size_t digits = 0;
    for (auto i = at + markerStart.size(); i < fileName.size() && fileName[i] >= '0' && fileName[i] <= '9'; ++i) {
        id = id * 10 + (fileName[i] - '0');
        // Ten digits hold any process id, and the limit keeps a long run of digits from
        // overflowing the sum.
        if (++digits > 10)
            return -1;
    }
    // A marker with no digits after it names no writer.
    return digits > 0 ? id : -1;
}

} // namespace

std::string draftMarker()
{
    // The closing dash ends the number, so digits that a writer adds behind it are not read as
    // part of the id.
    return std::string(markerStart) + std::to_string(platform::processId()) + '-';
}

bool isDraftName(const std::string& fileName)
{
    return fileName.ends_with(draftEnd) && writerOf(fileName) >= 0;
}

bool isFixedDraftName(const std::string& fileName)
{
    const auto endsWith = [&](std::string_view name, std::string_view end) {
        // The name must be longer than the ending, so a bare ".bt6tmp" is no draft. Only the name
        // is lowered, so the endings passed in must be in lower case.
        return name.size() > end.size() && asciiLower(name.substr(name.size() - end.size())) == end;
    };
    if (endsWith(fileName, fixedDraftEnd))
        return true;
    for (const std::string_view aside : {".physical", ".importing"})
        if (endsWith(fileName, aside)) {
            // What is left must itself be a set's name: "song.qub.importing" counts,
            // "song.importing" does not.
            const std::string_view set = std::string_view(fileName).substr(0, fileName.size() - aside.size());
            return endsWith(set, ".qub") || endsWith(set, fixedDraftEnd);
        }
    return false;
}

bool isJuceDraftName(const std::string& fileName, const std::string& targetName)
{
    const auto dot = targetName.rfind('.');
    // "kick.wav" splits into "kick" and ".wav". A name without a dot, or with its only dot in
    // front, is all stem and has an empty extension.
    const std::string_view stem = std::string_view(targetName).substr(0, dot == 0 ? targetName.size() : dot);
    const std::string_view extension = std::string_view(targetName).substr(stem.size());
    std::string_view name = fileName;
    // The hidden form's dot is dropped only if the target has none of its own, or a hidden
    // target's stem would no longer match.
    if (name.starts_with('.') && !stem.starts_with('.'))
        name.remove_prefix(1);
    if (!name.starts_with(stem) || !name.substr(stem.size()).starts_with(juceDraftMark) || !name.ends_with(extension))
        return false;

    // Only the middle remains: "kick_temp1a2b.wav" leaves "1a2b".
    name = name.substr(stem.size() + juceDraftMark.size(), name.size() - stem.size() - juceDraftMark.size() -
                                                               extension.size());
    // A taken name gets a number: "2" straight after the hex digits, or "_2" when they end in a digit.
    if (const auto underscore = name.rfind('_'); underscore != std::string_view::npos) {
        // For "1a23_2" the number is "2" and "1a23" goes on to the hex test. A number without an
        // underscore needs no special case, as its digits pass as hex.
        const auto number = name.substr(underscore + 1);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        name = name.substr(0, underscore);
    }
    return !name.empty() && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

int removeStaleFiles(const std::string& folder, const std::function<bool(const std::string&)>& isOurs)
{
    std::error_code error;
    stdfs::directory_iterator entries(folder, error);
    int removed = 0;
    for (const auto end = stdfs::directory_iterator(); !error && entries != end; entries.increment(error)) {
        const auto name = entries->path().filename().string();
        // is_regular_file follows links, so links need their own test. An error here skips just
        // this entry, because the next increment sets the error anew.
        if (!isOurs(name) || !entries->is_regular_file(error) || entries->is_symlink(error))
            continue;
        const auto writtenAt = entries->last_write_time(error);
        // Files written since loading may be drafts of this very run, so they stay, as does a file
        // whose time cannot be read.
        if (error || writtenAt >= loadedAt)
            continue;
        // A process that began before us may still be writing; an id that is ours again belongs to an earlier run.
        if (const auto writer = writerOf(name);
            writer >= 0 && writer != platform::processId() && platform::mayBeRunning(writer))
            continue;
        removed += removeFile(entries->path().string()) ? 1 : 0;
    }
    return removed;
}

void removeStaleDraftsOnce(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::scoped_lock lock(mutex);
        // The folder is marked before the sweep and the lock is released first, so a slow sweep
        // holds up no other folder. A second caller returns at once, even if the first is still
        // sweeping.
        if (!swept.insert(folder).second)
            return;
    }
    removeStaleFiles(folder, [](const std::string& name) { return isDraftName(name) || isFixedDraftName(name); });
}

} // namespace bt6::fs
