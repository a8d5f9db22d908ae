/*
 * Keeps the index records in memory, fills them by scans and writes them back to one file. The
 * store's revision number drives both outputs: a save and a new view each remember the revision
 * they last handled and do nothing while it is unchanged. Root folders filter what scans may add
 * and what views show. Browsing works on a separate store, so it leaves the index alone.
 */
#include "library/hub/Indexer.h"

#include "library/index/IndexFile.h"
#include "library/index/MeasurementFile.h"
#include "platform/FileReplace.h"

namespace bt6::lib {

Indexer::Indexer(std::string indexFile, const core::LibraryHubEnv& environment)
    : file(std::move(indexFile)), env(environment)
{
    if (!env.measurementFolder.empty())
        fs::createDirectory(env.measurementFolder);

    // A damaged file is replaced by the rebuilt index at the first save, even when the library turns out empty.
    if (fmt::Bytes bytes; !fs::readWholeFile(file, bytes)) {
        // No file yet: the empty store counts as saved, so nothing is written until a record
        // changes it.
        savedRevision = store.revision();
    } else if (auto records = readIndexFile(bytes)) {
        for (IndexRecord& record : *records)
            store.upsert(std::move(record));
        savedRevision = store.revision();
    } else {
        report(std::array{ScanFailure{file, records.error().message}});
    }
}

void Indexer::setRoots(std::vector<std::string> folders)
{
    roots = std::move(folders);
    // An empty list of roots clears the store, unlike roots that were never set, which let every
    // path in.
    store.eraseIf([this](const IndexRecord& record) { return !belongsToLibrary(record.path); });
}

void Indexer::scanFolder(const std::string& folder, const CancelCheck& cancelled,
                         const std::function<void()>& betweenFiles)
{
    // A folder that cannot be read would look empty and lose its records.
    if (!belongsToLibrary(folder) || (env.canRead && !env.canRead(folder)))
        return;
    const auto onProgress = [&](const ScanProgress&) { betweenFiles(); };
    report(lib::scanFolder(folder, store, {true, env.measureAudio, cancelled, onProgress}).failures);
}

void Indexer::scanFile(const std::string& path, const CancelCheck& cancelled)
{
    if (belongsToLibrary(path))
        report(lib::scanFile(path, store, {.measureAudio = env.measureAudio, .cancelled = cancelled}).failures);
}

FolderListing Indexer::browse(const std::string& folder, const CancelCheck& cancelled) const
{
    IndexStore listing;
    // An empty folder gives an empty listing and no problem.
    const std::string problem = folder.empty() ? "" : browseInto(listing, folder, cancelled);
    if (!problem.empty() && !cancelled())
        report(std::array{ScanFailure{folder, problem}});
    return {listing.records(), problem};
}

std::string Indexer::browseInto(IndexStore& listing, const std::string& folder, const CancelCheck& cancelled) const
{
    constexpr auto unexplained = "The sample folder could not be scanned.";
    if (!fs::stat(folder).isDirectory)
        return "The sample folder is unavailable.";
    if (env.canRead && !env.canRead(folder))
        return "The sample folder cannot be read.";

    try {
        // The listing starts with the records that the index already has directly in this folder,
        // and the scan then updates them.
        for (auto& known : store.records([&](const auto& record) { return liesInFolder(record.path, folder, false); }))
            listing.upsert(std::move(known));
        report(lib::scanFolder(folder, listing, {false, env.measureAudio, cancelled}).failures);
        return {};
    } catch (const std::exception& fault) {
        // An empty text would read as success to the caller, so it is replaced.
        return *fault.what() != '\0' ? fault.what() : unexplained;
    } catch (...) {
        return unexplained;
    }
}

std::optional<IndexView> Indexer::takeChangedView()
{
    std::vector<FolderStatus> folders;
    for (const std::string& root : roots.value_or(std::vector<std::string>{}))
        folders.push_back({root, fs::stat(root).isDirectory});
    // The folders are compared too, since a drive that comes or goes changes the view without
    // changing the store.
    if (viewedRevision == store.revision() && viewedRoots == folders)
        return std::nullopt;
    viewedRevision = store.revision();
    // Copied before the counts are added below. With counts in it, the copy would differ from the
    // fresh list at the next call.
    viewedRoots = folders;

    auto shown = store.records([&](const IndexRecord& record) {
        // A record counts for the first present root that holds it. With no roots set at all,
        // every record is shown; otherwise one without a present root is hidden.
        const auto root = std::ranges::find_if(
            folders, [&](const FolderStatus& each) { return each.present && liesInFolder(record.path, each.path); });
        if (root == folders.end())
            return !roots;
        ++(record.kind == IndexKind::Audio ? root->sampleCount : root->setCount);
        return true;
    });
    return IndexView{{std::make_shared<const std::vector<IndexRecord>>(std::move(shown)), ++views}, std::move(folders)};
}

void Indexer::saveIfChanged()
{
    if (savedRevision == store.revision())
        return;
    // The revision is noted only after a successful write, so a failed save is tried again at the
    // next call.
    if (fs::replaceContent(file, writeIndexFile(store.records())))
        savedRevision = store.revision();
    else
        report(std::array{ScanFailure{file, "index file could not be written"}});
}

void Indexer::pruneMeasurements() const
{
    std::set<std::string> kept;
    // Uses the whole store, not the view, so the measurements of an unplugged drive are kept as
    // well.
    for (const IndexRecord& record : store.records())
        kept.insert(record.measurementPath);
    if (!env.measurementFolder.empty())
        pruneMeasurementFolder(env.measurementFolder, kept, env.clock->wallMillis() / 1000);
}

bool Indexer::belongsToLibrary(std::string_view path) const
{
    // A root counts as part of the library itself, so it can be scanned by its own path.
    return !roots ||
           std::ranges::any_of(*roots, [&](const auto& root) { return path == root || liesInFolder(path, root); });
}

void Indexer::report(std::span<const ScanFailure> failures) const
{
    if (env.report)
        std::ranges::for_each(failures, env.report);
}

} // namespace bt6::lib
