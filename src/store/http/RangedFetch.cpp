/*
 * Downloads one file, or the missing rest of it, into a staging file. The header check decides
 * before any body byte arrives whether the answer fits, and only then opens the file; the sink
 * appends the blocks and guards the size. Both record what went wrong in a FetchAttempt, because
 * the transport reports a refusal only as a stopped transfer. After the transfer those flags are
 * turned into one status, or into a second pass from the start.
 */
#include "store/http/RangedFetch.h"

#include "store/FileIo.h"
#include "store/http/HttpStoreBackend.h"
#include "store/http/StoreTransport.h"

#include <cstdio>
#include <optional>

namespace bt6::core::store {
namespace {

bool isCanceled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

/// One attempt of a file download: the staging file and what went wrong.
struct FetchAttempt {
    fs::FileHandle file;
    std::uint64_t done = 0;
    bool writeFailed = false;
    bool sizeExceeded = false;
    // Set when a 200 answers a resume: the whole file would follow, not the missing rest.
    bool restart = false;
    bool headersAccepted = false;
    std::optional<StoreStatus> headerFailure;
};

} // namespace

StoreStatus fetchRanged(StoreTransport& transport, const RangedTarget& target, const StoreBackend::Progress& progress,
    const std::atomic<bool>* cancel)
{
    using Kind = StoreStatus::Code;
    std::uint64_t resumeOffset = target.resumeOffset;
    const std::string& stagingPath = target.stagingPath;
    if (target.size < resumeOffset)
        return StoreStatus::make(Kind::Malformed, "resume exceeds the download size");

    // The second pass runs only after a restart, which sets the offset to 0. A 200 is then
    // acceptable, so no pass can ask for another restart.
    for (int attemptNumber = 0; attemptNumber < 2; ++attemptNumber) {
        if (isCanceled(cancel))
            return StoreStatus::make(Kind::Canceled);
        FetchAttempt attempt;
        attempt.done = resumeOffset;
        const auto check = [&](const HttpResponse& response) {
            if (response.status != 200 && response.status != 206)
                return false;
            if (response.status == 200 && resumeOffset != 0) {
                attempt.restart = true;
                return false;
            }
            if (!response.matchesRange(resumeOffset, target.size)) {
                attempt.headerFailure = StoreStatus::make(Kind::Malformed, "download range or length does not match");
                return false;
            }
            if (isCanceled(cancel))
                return false;
            if (fileio::isLink(stagingPath)) {
                attempt.headerFailure = StoreStatus::make(Kind::Refused, "download staging path is a link");
                return false;
            }
            // Appending to a file of any other length would put the new bytes at the wrong place.
            if (resumeOffset != 0 && fileio::statPath(stagingPath).size != resumeOffset) {
                attempt.headerFailure = StoreStatus::make(Kind::Refused, "staged size changed before resume");
                return false;
            }
            // "wb" empties whatever the staging file held; "ab" keeps the bytes before the offset.
            attempt.file = fileio::openFile(stagingPath, resumeOffset != 0 ? "ab" : "wb");
            if (!attempt.file) {
                attempt.writeFailed = true;
                return false;
            }
            attempt.headersAccepted = true;
            return true;
        };
        const auto sink = [&](const char* data, std::size_t length) {
            if (!attempt.headersAccepted || !attempt.file || isCanceled(cancel))
                return false;
            // done starts at or below the size and grows only by blocks that fit, so the
            // subtraction cannot wrap. With size 1000 and done 900, a block of 200 is refused
            // before any of it is written.
            if (length > target.size - attempt.done) {
                attempt.sizeExceeded = true;
                return false;
            }
            if (std::fwrite(data, 1, length, attempt.file.get()) != length) {
                attempt.writeFailed = true;
                return false;
            }
            attempt.done += length;
            if (progress)
                progress(DownloadProgress{attempt.done, target.size});
            return true;
        };
        const auto response = transport.getStreaming(target.url, resumeOffset, cancel, check, sink);
        // Buffered bytes may reach the disk only on closing, so a failed close is a failed write.
        // release keeps the handle from being closed a second time.
        if (attempt.file) {
            if (std::fclose(attempt.file.release()) != 0)
                attempt.writeFailed = true;
        }

        if (isCanceled(cancel))
            return StoreStatus::make(Kind::Canceled);
        // The recorded flags come before the response: a refusing sink leaves no response, which
        // would otherwise pass for an unreachable server.
        if (attempt.sizeExceeded)
            return StoreStatus::make(Kind::ChecksumMismatch, "download exceeds its size");
        if (attempt.writeFailed)
            return StoreStatus::make(Kind::Refused, "could not write download file");
        if (attempt.headerFailure)
            return *attempt.headerFailure;
        if (attempt.restart) {
            resumeOffset = 0;
            continue;
        }
        if (!response)
            return StoreStatus::make(Kind::Unreachable);
        if (response->status == 401 || response->status == 403 || response->status == 410)
            return StoreStatus::make(Kind::Unreachable, "download link expired; refreshing");
        if (response->status != 200 && response->status != 206)
            return HttpStoreBackend::failureFromResponse(*response, "download");
        // An answer without a Content-Length can end early without a transfer error, so the byte
        // count decides.
        if (attempt.headersAccepted)
            return attempt.done == target.size ? StoreStatus::success()
                                             : StoreStatus::make(Kind::Unreachable, "download interrupted");
        return StoreStatus::make(Kind::Malformed, "download headers were not accepted");
    }
    return StoreStatus::make(Kind::Malformed, "download headers were not accepted");
}

} // namespace bt6::core::store
