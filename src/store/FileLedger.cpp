/*
 * Holds the id-to-paths map in memory and mirrors it to a text file: readFile parses the lines,
 * writeFile produces them. The queries answer from the map under the mutex. The file lock covers
 * the whole read, change and write in setPaths and the write in save. No thread waits for the file
 * lock while it holds the mutex, and the mutex is free again before the ledger is written, so
 * queries do not wait for that write.
 */
#include "store/FileLedger.h"

#include "platform/FileLock.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"

#include <string_view>

namespace bt6::core::store {
namespace {

bool breaksALine(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string lockPathOf(const std::string& path)
{
    return path + ".lock";
}

} // namespace

FileLedger::FileLedger(std::string ledgerPath) : path(std::move(ledgerPath))
{
    auto loaded = readFile(path);
    std::lock_guard guard(lock);
    entries = std::move(loaded);
}

// The first TAB splits a line, so a path may itself contain TABs. "a TAB x.wav CR LF" gives id "a"
// with "x.wav". Lines without a TAB, an id or a path are skipped, and an id on several lines
// collects its paths in file order.
FileLedger::Entries FileLedger::readFile(const std::string& path)
{
    Entries read;
    const auto file = fs::openForRead(path);
    if (!file)
        return read;
    std::string text;
    char block[readBlockBytes];
    while (text.size() <= readLimitBytes) {
        const std::size_t got = std::fread(block, 1, sizeof block, file.get());
        if (got == 0)
            break;
        text.append(block, got);
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line counts even without a closing LF.
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0)
            continue;
        auto filePath = line.substr(tab + 1);
        while (!filePath.empty() && (filePath.back() == '\r' || filePath.back() == '\n'))
            filePath.remove_suffix(1);
        if (filePath.empty())
            continue;
        read[std::string(line.substr(0, tab))].emplace_back(filePath);
    }
    return read;
}

bool FileLedger::writeFile(const std::string& path, const Entries& entries)
{
    std::string text;
    for (const auto& [id, paths] : entries)
        for (const auto& filePath : paths)
            text += id + '\t' + filePath + '\n';
    // The ledger itself is not touched until the draft is written, flushed and closed.
    std::string draft = path + ".part";
    auto file = fs::openForOverwrite(draft);
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size()
        && std::fflush(file.get()) == 0 && fs::flushToDisk(file.get(), draft) != fs::FlushResult::Failed;
    // The handle is released so that it is closed just once, here, where the result can be seen: a
    // late write error may first show at the close.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        fs::removeFile(draft);
        return false;
    }
    fs::clearReadOnly(path);
    if (!fs::moveReplacing(draft, path)) {
        fs::removeFile(draft);
        return false;
    }
    return true;
}

bool FileLedger::setPaths(const std::string& id, const std::vector<std::string>& paths)
{
    if (id.empty())
        return true;
    if (id.find('\t') != std::string::npos || breaksALine(id))
        return false;
    // All paths are checked before the first change, so a refusal leaves map and file as they
    // were.
    for (const auto& filePath : paths)
        if (filePath.empty() || breaksALine(filePath))
            return false;
    // Another program may have changed the ledger since it was read: its entries are kept, this one's change wins.
    platform::FileLock held(lockPathOf(path));
    auto current = readFile(path);
    {
        std::lock_guard guard(lock);
        if (paths.empty())
            current.erase(id);
        else
            current[id] = paths;
        // The map takes over the whole re-read ledger, so entries that another program added
        // become visible to the queries too.
        entries = current;
    }
    writeFile(path, current);
    return true;
}

void FileLedger::save()
{
    Entries copy;
    {
        std::lock_guard guard(lock);
        copy = entries;
    }
    platform::FileLock held(lockPathOf(path));
    writeFile(path, copy);
}

// The disk is asked while the mutex is held. One existing path settles an id, and the rest of its
// list is not looked at.
std::set<std::string> FileLedger::presentIds() const
{
    std::lock_guard guard(lock);
    std::set<std::string> present;
    for (const auto& [id, paths] : entries)
        for (const auto& filePath : paths)
            if (fs::stat(filePath).exists) {
                present.insert(id);
                break;
            }
    return present;
}

std::vector<std::string> FileLedger::pathsOf(const std::string& id) const
{
    std::lock_guard guard(lock);
    const auto found = entries.find(id);
    return found == entries.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> FileLedger::idsOf(const std::string& filePath) const
{
    std::lock_guard guard(lock);
    std::vector<std::string> ids;
    // Paths are compared byte for byte, so another spelling of the same file does not match. The
    // break keeps an id that lists the path twice from appearing twice.
    for (const auto& [id, paths] : entries)
        for (const auto& listed : paths)
            if (listed == filePath) {
                ids.push_back(id);
                break;
            }
    return ids;
}

} // namespace bt6::core::store
