/*
 * Builds a file's new content in a draft and then puts it in place of the target. Probing first
 * resolves a link and refuses a read-only file. The draft is made beside the target or, when that
 * fails and the target is a regular file, in the temporary folder. Once complete, it is renamed
 * onto the target or copied into it. The Draft object deletes its file at the end unless a
 * successful rename or a failed copy has kept it.
 */
#include "format/write/TargetFile.h"

#include "format/Failure.h"
#include "format/Qub6ReaderPolicy.h"
#include "platform/FileReplace.h"
#include "platform/StaleDrafts.h"
#include "platform/System.h"
#include "platform/UserFolders.h"

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace bt6::fmt {
namespace {

constexpr std::size_t copyBlockBytes = mebibyte;
constexpr int maxDraftNamesTried = 1000;

struct TargetInfo {
    std::string path; ///< With a symbolic link resolved.
    bool exists = false;
    bool regularFile = false;
    bool multiLinked = false;
};

/// A temporary file, deleted with this object unless it has been kept.
class Draft {
public:
    Draft() = default;
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;
    ~Draft()
    {
        if (owned)
            fs::removeFile(draftPath);
    }

    /// The names are predictable, so each is created exclusively: a link planted under one is never followed.
    fs::FileHandle createIn(const std::string& folderPrefix)
    {
        fs::removeStaleDraftsOnce(folderPrefix);
        static std::atomic<std::uint32_t> counter{0};
        for (int attempt = 0; attempt < maxDraftNamesTried; ++attempt) {
            draftPath = folderPrefix + fs::draftMarker() + std::to_string(++counter) + ".tmp";
            // The x mode makes the open fail with EEXIST when the name is taken. Only that error
            // leads to another number.
            auto file = fs::openUtf8(draftPath, "wbx");
            // Owned only when created here, so a file that already had the name is not deleted.
            owned = file != nullptr;
            if (file || errno != EEXIST)
                return file;
        }
        return nullptr;
    }

    const std::string& path() const { return draftPath; }
    void keep() { owned = false; }

    /// Keeps it under a name that no sweep of stale drafts takes, for the user to open.
    void keepForTheUser()
    {
        // Kept before the rename, so the file survives even when it cannot get the new name;
        // path() then still gives the old one.
        keep();
        const auto kept = draftPath.substr(0, draftPath.size() - std::string_view(".tmp").size()) + ".qub";
        if (fs::renameReplacing(draftPath, kept))
            draftPath = kept;
    }

private:
    std::string draftPath;
    bool owned = false;
};

Result<TargetInfo> probeTarget(const std::string& target)
{
    TargetInfo info{.path = target};
    std::error_code error;
    if (std::filesystem::is_symlink(target, error))
        if (const auto resolved = std::filesystem::canonical(target, error); !error)
            info.path = resolved.string();

    info.exists = fs::stat(info.path).exists;
    info.regularFile = info.exists && std::filesystem::is_regular_file(info.path, error);
    if (!info.regularFile)
        return info;
    if (fs::isReadOnly(info.path)) {
        fs::recordError(EACCES, target);
        return failure(ErrorCode::WriteIo, "'", target, "' is read-only");
    }
    // A rename would give this name a new file and leave the other links with the old content.
    info.multiLinked = std::filesystem::hard_link_count(info.path, error) > 1 && !error;
    return info;
}

bool copyOver(std::FILE* source, fs::FileHandle target, const std::string& targetPath)
{
    Bytes block(copyBlockBytes);
    std::uint64_t copied = 0;
    while (const std::size_t count = std::fread(block.data(), 1, block.size(), source)) {
        if (!fs::writeAll(target.get(), ByteSpan{block}.first(count), targetPath))
            return false;
        copied += count;
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart. The flush comes
    // before the resize, or buffered bytes could be written after it.
    if (std::ferror(source) != 0 || std::fflush(target.get()) != 0) {
        fs::recordLastError(targetPath);
        return false;
    }
    std::error_code error;
    // Cuts off what the old content had beyond the new: 10 MB written over 12 MB would leave 2 MB
    // of the old file.
    std::filesystem::resize_file(targetPath, copied, error);
    if (error) {
        fs::recordError(error.value(), targetPath);
        return false;
    }
    return fs::flushToDisk(target.get(), targetPath) != fs::FlushResult::Failed &&
           fs::closeFile(std::move(target), targetPath);
}

Result<Unit> copyBackInto(Draft& draft, const TargetInfo& target)
{
    const auto source = fs::openForRead(draft.path());
    if (!source)
        return failure(ErrorCode::WriteIo, "cannot read '", draft.path(), "'");
    // This mode opens the existing file without emptying it, so a failure up to here leaves the
    // target whole and the draft can go.
    auto destination = fs::openUtf8(target.path, "r+b");
    if (!destination) {
        fs::recordLastError(target.path);
        return failure(ErrorCode::WriteIo, "cannot open '", target.path, "' for writing");
    }
    if (copyOver(source.get(), std::move(destination), target.path))
        return Unit{};

    // The target is ruined by now, which makes the draft the only whole copy.
    draft.keepForTheUser();
    return failure(ErrorCode::WriteIo, "short write to '", target.path, "'; the complete set is kept at '",
                   draft.path(), "'");
}

Error cannotWrite(const std::string& target)
{
    return failure(ErrorCode::WriteIo, "cannot write '", target, "'");
}

Result<Unit> renameOnto(Draft& draft, const TargetInfo& info, const std::string& target)
{
    // A system that cannot flush is accepted; any other failure stops before the target is
    // touched.
    if (const auto flushed = fs::syncFile(draft.path());
        flushed != fs::FlushResult::Flushed && flushed != fs::FlushResult::Unsupported)
        return cannotWrite(target);
    if (info.exists && !info.regularFile) {
        fs::recordError(EISDIR, target);
        return failure(ErrorCode::WriteIo, "cannot replace '", target, "'");
    }
    if (!fs::renameDurable(draft.path(), info.path))
        return copyBackInto(draft, info);
    // The draft's file is the target now, so the destructor must not try to delete it by its old
    // name.
    draft.keep();
    return Unit{};
}

} // namespace

Result<Unit> produceTarget(const std::string& target, const Producer& produce)
{
    BT6_TRY_VALUE(info, probeTarget(target));
    Draft draft;
    // The folder up to and including the last slash: "/a/b.qub" gives "/a/". Without a slash, npos
    // + 1 wraps to 0 and the prefix is empty.
    auto file = draft.createIn(info.path.substr(0, info.path.rfind('/') + 1));
    // A folder that takes no draft takes no new file either; writing it directly gives the true reason.
    if (!info.exists && !file)
        return writeThroughSink(info.path, nullptr, produce);
    // Decided before the second try below, because a draft from the temporary folder fills file as
    // well, yet has to be copied and not renamed.
    const bool inPlace = info.multiLinked || !file;
    if (!file && info.regularFile)
        file = draft.createIn(platform::temporaryFolder() + '/');
    if (!file) {
        fs::recordLastError(target);
        return cannotWrite(target);
    }

    BT6_TRY(writeThroughSink(draft.path(), std::move(file), produce));
    return inPlace ? copyBackInto(draft, info) : renameOnto(draft, info, target);
}

} // namespace bt6::fmt
