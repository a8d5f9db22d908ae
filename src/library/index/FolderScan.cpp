/*
 * Brings the store in line with a folder or a single file. A folder scan lists the files, erases
 * the records of those that are gone, then visits the rest and indexes what it cannot confirm as
 * unchanged. A `Scan` object serves one run: its methods gather their results in the shared
 * `stats`, which the run moves out at the end. Cancelling is checked between steps and keeps the
 * changes made so far.
 */
#include "library/index/FolderScan.h"

#include "library/index/MeasurementFile.h"
#include "platform/PathText.h"
#include "sources/names/DrumTypeGuess.h"

namespace bt6::lib {

namespace {

// An audio record depends on a second file. If that is missing or has another size, the audio is
// indexed again even though it has not changed itself. Sets have no such path and pass.
bool hasBrokenMeasurement(const IndexRecord& record)
{
    if (record.measurementPath.empty())
        return false;
    const fs::FileStatus status = fs::stat(record.measurementPath);
    return !isMeasurementFile(record.measurementPath) || !status.exists ||
           std::cmp_not_equal(status.size, record.measurementBytes);
}

class Scan {
public:
    Scan(IndexStore& indexStore, const ScanOptions& scanOptions) : store(indexStore), options(scanOptions) {}

    ScanStats run(const std::string& folder) &&
    {
        const auto files = listIndexableFiles(folder, options.recursive, options.cancelled);
        stats.listed = files.size();
        // A folder that went away meanwhile looks empty, which must not cost its records.
        stats.aborted = isCancelled(options.cancelled) || !fs::stat(folder).isDirectory;
        // A cancelled listing is incomplete, so erasing by it would drop records of files that
        // still exist.
        if (stats.aborted)
            return std::move(stats);

        // The binary search relies on the sorted list. In a scan that is not recursive, records
        // from subfolders are kept, as they were not listed.
        store.eraseIf([&](const IndexRecord& record) {
            return liesInFolder(record.path, folder, options.recursive) && !std::ranges::binary_search(files, record.path);
        });
        visit(files);
        return std::move(stats);
    }

    ScanStats runOnFile(const std::string& path) &&
    {
        stats.listed = isIndexableFile(path) && fs::isFile(path) ? 1 : 0;
        if (stats.listed > 0)
            index(path);
        else
            store.erase(path);
        return std::move(stats);
    }

private:
    void visit(std::span<const std::string> files)
    {
        ScanProgress progress;
        for (const std::string& path : files) {
            if (checkAborted())
                break;
            ++progress.visited;
            report(progress);
            // The record is looked up after the report, because the callback may change the store
            // and a pointer from before might no longer hold.
            if (confirmUnchanged(path))
                ++stats.unchanged;
            else
                index(path);
        }
        progress.done = !stats.aborted;
        report(progress);
    }

    bool confirmUnchanged(const std::string& path)
    {
        const IndexRecord* record = store.find(path);
        if (record == nullptr || hasBrokenMeasurement(*record))
            return false;
        // Indexing a set already tries this guess, so for sets this catches records made when the
        // path gave no answer.
        if (record->drumType == DrumType::Unknown && guessDrumTypeFromPath(path) != DrumType::Unknown)
            return false;

        const fs::FileStatus status = fs::stat(path);
        const bool looksTheSame = std::cmp_equal(status.size, record->fileBytes) && status.mtime == record->fileTime;
        // Audio gets no second chance by fingerprint: any difference in size or either time means
        // indexing it again.
        if (fs::isAudioFileExtension(path))
            return looksTheSame && status.lastWriteTime == record->fileWriteTime;
        // A set whose time changed may still have the same content. A changed size needs no test
        // here, since the fingerprint includes it.
        return looksTheSame || confirmOnlyTouched(*record, status);
    }

    // Works on a copy, which goes back into the store with the new time, so the next scan need not
    // read the file for its fingerprint. If the read fails, the answer is false and `index`
    // reports the failure.
    bool confirmOnlyTouched(IndexRecord record, const fs::FileStatus& status)
    {
        stats.io.fingerprintBytes += static_cast<std::uint64_t>(std::min(status.size, fingerprintedBytes));
        if (const auto fingerprint = fileFingerprint(record.path); !fingerprint || *fingerprint != record.fingerprint)
            return false;
        record.fileTime = status.mtime;
        store.upsert(std::move(record));
        return true;
    }

    void index(const std::string& path)
    {
        auto record = indexSampleFileGuarded(path, &stats.io, options.measureAudio);
        // Asked again after the slow part: a result that arrives after cancelling is dropped, be
        // it a record or a failure.
        if (checkAborted())
            return;
        if (record) {
            store.upsert(std::move(*record));
            ++stats.indexed;
            return;
        }
        // A failed audio file loses its old record, while a failed set keeps the one it had.
        if (fs::isAudioFileExtension(path))
            store.erase(path);
        const auto& [code, message] = record.error();
        stats.failures.push_back({path, std::string(fmt::errorCodeName(code)) + ": " + message});
    }

    // Once true it stays true, and the callback is not asked again.
    bool checkAborted() { return stats.aborted = stats.aborted || isCancelled(options.cancelled); }

    void report(const ScanProgress& progress) const
    {
        if (options.onProgress)
            options.onProgress(progress);
    }

    IndexStore& store;
    // Only referred to, so the caller's options must outlive the scan.
    const ScanOptions& options;
    ScanStats stats;
};

} // namespace

bool isIndexableFile(std::string_view path)
{
    return path.ends_with(".qub") || fs::isAudioFileExtension(path);
}

bool liesInFolder(std::string_view path, std::string_view folder, bool recursive) noexcept
{
    if (folder.ends_with('/'))
        folder.remove_suffix(1);
    // The slash after the folder keeps "/s/kicks/a.qub" out of "/s/kick". Without recursion it
    // must also be the last one, as in "/s/kick/a.qub", at position 7.
    if (!path.starts_with(folder) || !path.substr(folder.size()).starts_with('/'))
        return false;
    return recursive || path.rfind('/') == folder.size();
}

std::vector<std::string> listIndexableFiles(const std::string& folder, bool recursive, const CancelCheck& cancelled)
{
    std::vector<std::string> files, folders{fs::absolutePath(folder)};
    while (!folders.empty() && !isCancelled(cancelled)) {
        // Moved out before the pop, as the loop below adds to the same vector.
        const std::string parent = std::move(folders.back());
        folders.pop_back();
        for (const fs::DirEntry& entry : fs::listDirectory(parent)) {
            if (entry.name.starts_with('.'))
                continue;
            // Links to files are listed. Following links to folders could walk in circles.
            if (!entry.isDirectory && isIndexableFile(entry.name))
                files.push_back(fs::joinPath(parent, entry.name));
            else if (entry.isDirectory && recursive && !entry.isLink)
                folders.push_back(fs::joinPath(parent, entry.name));
        }
    }
    std::ranges::sort(files);
    return files;
}

ScanStats scanFolder(const std::string& folder, IndexStore& store, const ScanOptions& options)
{
    // Records hold absolute paths and are compared as text, so the folder has to be absolute too.
    return Scan(store, options).run(fs::absolutePath(folder));
}

ScanStats scanFile(const std::string& path, IndexStore& store, const ScanOptions& options)
{
    return Scan(store, options).runOnFile(fs::absolutePath(path));
}

} // namespace bt6::lib
