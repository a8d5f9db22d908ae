/*
 * Carries one share from the local check to the service's decision, blocking the calling thread
 * throughout. Each step feeds the next: the check supplies fallback values, the reservation's id,
 * handle and version go into the upload copy, and the copy's size and hash go into the ticket
 * request and the PUT. A Run object holds the outcome and the copy's path while SharePipeline::run
 * works, and run returns only through its finish, which removes the copy and reports the last
 * step.
 */
#include "store/community/SharePipeline.h"

#include "store/FileIo.h"
#include "store/community/ShareCheck.h"
#include "store/community/UploadCopy.h"

#include <chrono>
#include <thread>

namespace bt6::core::store::community {
namespace {

using Code = CommunityStatus::Code;

bool isCanceled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}

/// One call's state: the outcome so far and the upload copy on disk.
class Run {
public:
    Run(const SharePipeline::Progress& progress, const std::atomic<bool>* cancel) : progress(progress), cancel(cancel)
    {
    }

    void report(ShareStep step, std::uint64_t sent = 0, std::uint64_t total = 0) const
    {
        if (progress)
            progress(ShareProgress{step, sent, total});
    }

    // Clears the path after removing the file, so a second call does nothing. The pipeline relies
    // on that: it removes the copy before completing, and finish calls this again.
    void removeCopy()
    {
        if (!copyPath.empty())
            fileio::removeFile(copyPath);
        copyPath.clear();
    }

    // Reads the cancel flag one last time, and a set flag replaces whatever kind was passed. The
    // outcome is moved out, so a Run must not be used after this.
    ShareOutcome finish(ShareStep kind, CommunityStatus status = {})
    {
        // Whatever ends the share, its upload copy goes with it.
        removeCopy();
        outcome.kind = isCanceled(cancel) ? ShareStep::canceled : kind;
        outcome.status = std::move(status);
        report(outcome.kind);
        return std::move(outcome);
    }

    ShareOutcome outcome;
    std::string copyPath;

private:
    // Held by reference, so the callback must outlive the Run.
    const SharePipeline::Progress& progress;
    const std::atomic<bool>* cancel;
};

} // namespace

// Works towards a fixed end time, so oversleeping in one slice does not lengthen the whole wait. A
// wait of 50 ms sleeps about 20, 20 and 10 ms.
bool SharePipeline::waitSteadily(std::uint64_t milliseconds, const std::atomic<bool>* cancel)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        if (isCanceled(cancel))
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return !isCanceled(cancel);
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now,
            std::chrono::milliseconds(20)));
    }
}

ShareOutcome SharePipeline::run(CommunityBackend& backend, const ShareJob& job, const std::string& stagingFolder,
    const Progress& progress, const std::atomic<bool>* cancel, const SharePolicy& policy, const Wait& customWait)
{
    const Wait wait = customWait ? customWait : Wait(&SharePipeline::waitSteadily);
    Run run(progress, cancel);
    run.report(ShareStep::checking);
    const auto check = inspectForShare(job.path, cancel);
    // Kept even when the check refuses the file. Once a copy has been written, its own notes
    // replace these.
    run.outcome.privacyNotes = check.privacyNotes;
    // Tested before the refusal, so a share canceled during the check carries no refusal from it.
    if (isCanceled(cancel))
        return run.finish(ShareStep::canceled);
    if (check.refusal != ShareRefusal::none) {
        run.outcome.refusal = check.refusal;
        run.outcome.detail = check.detail;
        return run.finish(ShareStep::failed);
    }

    UploadReservation reservation;
    CommunityStatus ticketStatus, putStatus;
    UploadTicket ticket;
    StagedUpload staged;
    // The second pass runs only when the first ends with an expired reservation. It reserves again
    // and writes a new copy, because the copy's record holds the reservation's id and version.
    for (int pass = 0; pass < 2; ++pass) {
        run.report(ShareStep::reserving);
        ReserveRequest reserve;
        // The job's id wins over the id in the file's own record. With neither, the request goes
        // out with an empty id.
        reserve.qubId = !job.qubId.empty() ? job.qubId : check.record ? check.record->id : std::string{};
        reserve.collectionId = job.collectionId;
        auto status = backend.reserveUpload(reserve, reservation, cancel);
        if (!status.ok())
            return run.finish(ShareStep::failed, std::move(status));
        run.outcome.qubId = reservation.qub_id;
        run.outcome.version = reservation.version;
        if (isCanceled(cancel))
            return run.finish(ShareStep::canceled);

        run.report(ShareStep::copying);
        const fmt::community::CommunityRecord record{reservation.qub_id, reservation.handle, reservation.version,
            job.sharedAt, {}};
        // On the second pass this drops the first pass's copy. Without it, setting copyPath below
        // would lose track of that file.
        run.removeCopy();
        const auto refusal = writeUploadCopy(job.path, stagingFolder, record, staged, cancel);
        if (refusal != ShareRefusal::none) {
            run.outcome.refusal = refusal;
            return run.finish(ShareStep::failed);
        }
        run.copyPath = staged.path;
        run.outcome.privacyNotes = staged.privacyNotes;

        const TicketRequest request{reservation.upload_id, staged.size, staged.sha256};
        ticketStatus = backend.requestUploadTicket(request, ticket, cancel);
        bool renewed = false;
        // Runs a second time only after a 403 has led to a new ticket. With putAttempts at 3, one
        // pass makes at most 6 PUTs. If the renewal fails, the loop ends with the reason in
        // ticketStatus.
        while (ticketStatus.ok()) {
            // Set again for each ticket, so a policy with no attempts ends as Offline and not with
            // an older answer.
            putStatus = CommunityStatus::make(Code::Offline, 0);
            for (int attempt = 1; attempt <= policy.putAttempts; ++attempt) {
                if (isCanceled(cancel))
                    return run.finish(ShareStep::canceled);
                run.report(ShareStep::uploading, 0, staged.size);
                putStatus = backend.putUpload(ticket, staged.path, staged.size, staged.sha256,
                    [&](std::uint64_t sent, std::uint64_t total) { run.report(ShareStep::uploading, sent, total); },
                    cancel);
                // Only Offline is worth another attempt; success and every other answer end the
                // attempts.
                if (putStatus.code != Code::Offline)
                    break;
                // A wait cut short leaves Offline in putStatus. The failed end below then becomes
                // canceled in finish if the flag is set.
                if (!wait(policy.retryDelayMs, cancel))
                    break;
            }
            if (putStatus.code == Code::Refused && putStatus.http == 403 && !renewed) {
                renewed = true;
                ticketStatus = backend.requestUploadTicket(request, ticket, cancel);
                continue;
            }
            break;
        }
        if (ticketStatus.code == Code::ReservationExpired && pass == 0)
            continue;
        break;
    }
    // The upload is over, so the copy does not stay on disk during completion and the polls.
    run.removeCopy();
    // Tested before putStatus, which says nothing useful when no ticket was granted.
    if (!ticketStatus.ok())
        return run.finish(ShareStep::failed, std::move(ticketStatus));
    if (!putStatus.ok())
        return run.finish(ShareStep::failed, std::move(putStatus));

    run.report(ShareStep::completing);
    CompleteRequest complete{reservation.upload_id, job.name.empty() ? check.name : job.name,
        job.drum.empty() ? check.drum : job.drum, job.description, job.tags, job.previewArt, job.descriptorVersion,
        job.descriptor};
    CompleteAnswer completed;
    auto status = backend.completeUpload(complete, completed, cancel);
    if (!status.ok())
        return run.finish(ShareStep::failed, std::move(status));

    // The answer to completion may already hold the decision, and then the loop below does not
    // poll at all.
    ShareState state = completed.state;
    std::optional<Refusal> refusal = completed.refusal;
    // By default 120 polls wait 5000 ms each, so the waits add up to 10 minutes, with the requests
    // on top.
    for (int polls = 0; state == ShareState::Processing && polls < policy.statusPolls; ++polls) {
        run.report(ShareStep::processing);
        if (!wait(policy.pollIntervalMs, cancel))
            return run.finish(ShareStep::canceled);
        ShareStatusItem item;
        auto polled = backend.fetchStatus(run.outcome.qubId, item, cancel);
        if (polled.ok()) {
            state = item.state;
            refusal = item.refusal;
        } else if (!isOfflineOrCanceled(polled)) {
            return run.finish(ShareStep::failed, std::move(polled));
        }
    }
    switch (state) {
    case ShareState::Processing:
        // The polls ran out before a decision. This is reported as still processing, not as a
        // failure.
        return run.finish(ShareStep::processing);
    case ShareState::Live:
        return run.finish(ShareStep::live);
    default:
        run.outcome.serverRefusal = refusal;
        return run.finish(ShareStep::refused);
    }
}

} // namespace bt6::core::store::community
