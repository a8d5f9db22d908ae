#pragma once

#include "import/ImportProgress.h"
#include "library/hub/LibraryIndexHub.h"
#include "library/importing/ImportOutcome.h"

namespace bt6::lib::libimport {

struct ImportState {
    bool active = false;
    bool scanning = false; ///< Still looking through what was chosen.
    bool stopping = false;
    std::uint64_t found = 0;
    Progress progress;
};

} // namespace bt6::lib::libimport

namespace bt6::core {

/// Turns files and folders into sets of the library, one job at a time, on a thread that the first job starts.
/// Not the audio thread.
class ImportRunner {
public:
    using Outcome = lib::ImportOutcome;

    struct Request {
        std::vector<std::string> paths;
        std::string destination; ///< A folder that exists.
        lib::ImportOptions options = {};
    };

    /// The process's runner, for as long as anyone holds it; a job outlives the editor that asked for it.
    static std::shared_ptr<ImportRunner> shared();

    /// Waits for the set that is being written, and drops the rest.
    ~ImportRunner();

    /// A test seam: tests queue jobs behind a running one, which the program never does (`enqueueIfIdle`).
    void enqueue(Request request);

    /// Queues the request only when no job runs or waits. False when it was refused.
    bool enqueueIfIdle(Request request);

    /// Ends the running job after its present set, and drops the waiting ones.
    void stop();

    lib::libimport::ImportState state() const;

    /// Each finished job's outcome is handed out once.
    std::optional<Outcome> takeOutcome();

    /// A linked client's hub hears of each new set. It has to be unlinked before it goes.
    void link(LibraryIndexHub::Client& client);
    void unlink(LibraryIndexHub::Client& client);

private:
    /// With the mutex held.
    void queue(Request request);
    std::optional<Request> nextRequest();
    Outcome runJob(const Request& request);
    void noteProgress(const Outcome& soFar, const std::string& newSet);
    void finishJob(Outcome outcome);
    bool isStopping() const;

    mutable std::mutex mutex;
    std::deque<Request> requests;
    std::deque<Outcome> outcomes;
    lib::libimport::ImportState current;
    std::vector<LibraryIndexHub::Client*> links;

    Worker thread;
};

} // namespace bt6::core
