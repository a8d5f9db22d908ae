/*
 * Sorts the result of each set into written, empty or failed, then turns the totals into the
 * user's message. A written set that could not be measured lands in two lists. word belongs after
 * the last add and runs once, since it appends to details and reads the finished lists.
 */
#include "library/importing/ImportOutcome.h"

#include "core/text/MessageText.h"
#include "platform/PathText.h"

namespace bt6::lib {

namespace {

void addCount(std::vector<std::string>& lines, std::string_view label, std::uint64_t count)
{
    if (count > 0)
        lines.push_back(std::string(label) + ": " + core::groupedCount(count));
}

} // namespace

void ImportOutcome::add(const libimport::PlannedSet& planned, const libimport::SetOutcome& set)
{
    unreadableAudioCount += set.unreadableAudioCount;
    // An empty set has no path either, so it must be told apart before the failure test.
    if (set.wasEmpty) {
        ++emptySetCount;
    } else if (set.path.empty()) {
        // The file error is the thread's latest, so it has to be copied before the next set clears
        // it.
        failures.push_back({planned.files.front(), set.failure, set.error, fs::threadFileError()});
    } else {
        writtenSets.push_back(set.path);
        if (!set.error.empty())
            unmeasuredSets.push_back({set.path, set.error});
    }
}

void ImportOutcome::word()
{
    for (const Failure& failure : failures)
        details.push_back(fs::fileName(failure.source) + ": " + std::string(importFailureText(failure.kind)));
    addCount(details, "Audio files that could not be read", unreadableAudioCount);
    addCount(details, "Files that are not audio", notAudioCount);
    addCount(details, "Qubs without samples", emptySetCount);
    for (const Unmeasured& set : unmeasuredSets)
        details.push_back(fs::fileName(set.path) + " could not be measured: " + set.error);

    // One failure sets the code even when other sets were written.
    if (!failures.empty())
        messageCode = failures.front().kind;
    else if (writtenSets.empty() && !stopped)
        messageCode = core::ImportFailureKind::NothingImportable;

    if (writtenSets.empty() && !stopped) {
        title = "Cannot import samples";
        text = importFailureText(messageCode);
    } else if (stopped || !details.empty()) {
        title = stopped ? "Import stopped" : "Import finished";
        text = "Imported " + core::qubCountText(writtenSets.size()) + ".";
        if (!failures.empty())
            text += " " + core::qubCountText(failures.size()) + " could not be imported.";
    }
}

} // namespace bt6::lib
