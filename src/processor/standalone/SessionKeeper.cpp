/*
 * Decides by digest when the session has to be written, and keeps state, recording and tag
 * together in the settings. poll() and saveNow() take a snapshot through capture() and hand it to
 * write(), while pairWithState() changes the settings in memory and leaves its snapshot for a
 * capture under way. writtenDigest stands for what was last written and seenDigest for what the
 * last poll met; the gap between them drives the timing.
 */
#include "processor/standalone/SessionKeeper.h"

#include "core/bytes/Fnv1a.h"
#include "core/log/Log.h"
#include "library/settings/SafeSave.h"

#include <utility>

namespace bt6 {
namespace {

std::uint64_t digestOf(const juce::String& state, const juce::String& recording)
{
    // The line break marks where the state ends; without it "ab" with "c" would hash like "a" with
    // "bc".
    return core::Fnv1a64().addText(state.toStdString()).addText("\n").addText(recording.toStdString()).value();
}

juce::String tagText(std::uint64_t digest)
{
    return juce::String::toHexString(static_cast<juce::int64>(digest));
}

} // namespace

SessionKeeper::SessionKeeper(juce::PropertiesFile& file, const core::Clock& time) : settings(file), clock(time)
{
    // Both start from what the settings hold, so a session that comes back unchanged is not
    // written again.
    writtenDigest = seenDigest = snapshotOf(settings.getValue(stateKey), settings.getValue(recordingKey)).digest;
}

SessionKeeper::Snapshot SessionKeeper::snapshotOf(juce::String state, juce::String recording)
{
    const auto digest = digestOf(state, recording);
    return {std::move(state), std::move(recording), digest};
}

SessionKeeper::Snapshot SessionKeeper::snapshotOf(const juce::MemoryBlock& state, const juce::File& recording)
{
    return snapshotOf(state.toBase64Encoding(), recordingText(recording));
}

juce::String SessionKeeper::recordingText(const juce::File& recording)
{
    return recording == juce::File() ? juce::String() : recording.getFullPathName();
}

SessionKeeper::Snapshot SessionKeeper::capture(KeptSession& session)
{
    const auto recording = session.recording();
    // Cleared before the state is asked for, so that a pair found afterwards can only come from a
    // pairWithState() call made during state().
    paired.reset();
    const auto state = session.state();
    // An instance that pairs each state it gives out has had this one encoded and hashed already.
    if (auto taken = std::exchange(paired, std::nullopt);
        taken && taken->state == state && taken->snapshot.recording == recordingText(recording))
        return std::move(taken->snapshot);
    return snapshotOf(state, recording);
}

void SessionKeeper::poll(KeptSession& session)
{
    const double nowMs = clock.nowMillis();
    const auto snapshot = capture(session);
    // This also covers a change that was undone before it was written: the clock for unsaved work
    // stops.
    if (snapshot.digest == writtenDigest) {
        seenDigest = writtenDigest;
        unsavedSinceMs.reset();
        return;
    }
    if (snapshot.digest != seenDigest) {
        seenDigest = snapshot.digest;
        lastChangeMs = nowMs;
        if (!unsavedSinceMs)
            unsavedSinceMs = nowMs;
    }
    // One change at 0 ms is written by the first poll from 1000 ms on; changes at every poll are
    // written at 10000 ms. unsavedSinceMs has a value here, since both digests are equal whenever
    // it is empty, and a new digest then passes through the branch above.
    if (nowMs - lastChangeMs < settleMs && nowMs - *unsavedSinceMs < longestUnsavedMs)
        return;
    // The next try waits as long as a change would, not only until the next poll.
    if (!write(snapshot))
        lastChangeMs = *unsavedSinceMs = nowMs;
}

bool SessionKeeper::saveNow(KeptSession& session)
{
    const auto snapshot = capture(session);
    return snapshot.digest == writtenDigest || write(snapshot);
}

void SessionKeeper::tellWhenItCannotKeep(std::function<void(const juce::File&)> tell)
{
    cannotKeep = std::move(tell);
}

void SessionKeeper::pairWithState(const juce::MemoryBlock& state, const juce::File& recording)
{
    paired = Paired{state, snapshotOf(state, recording)};
    // The digests stay as they are, because nothing has reached the file yet.
    store(paired->snapshot);
}

void SessionKeeper::store(const Snapshot& snapshot)
{
    settings.setValue(stateKey, snapshot.state);
    if (snapshot.recording.isEmpty())
        settings.removeValue(recordingKey);
    else
        settings.setValue(recordingKey, snapshot.recording);
    settings.setValue(tagKey, tagText(snapshot.digest));
}

bool SessionKeeper::write(const Snapshot& snapshot)
{
    store(snapshot);
    if (!lib::saveSafely(settings)) {
        log::write("The session could not be kept in " + settings.getFile().getFullPathName().toStdString());
        // The flag is never set back, so a later failure is logged but not told again.
        if (!std::exchange(failedToKeep, true) && cannotKeep)
            cannotKeep(settings.getFile());
        return false;
    }
    writtenDigest = seenDigest = snapshot.digest;
    unsavedSinceMs.reset();
    return true;
}

juce::File SessionKeeper::recordingToReopen() const
{
    const auto path = settings.getValue(recordingKey);
    // An empty path, as when no recording was kept, ends here too.
    if (!juce::File::isAbsolutePath(path))
        return {};
    // The window stores a state of its own as it closes: a recording kept with another state is not that one's.
    if (settings.containsKey(tagKey) &&
        settings.getValue(tagKey) != tagText(snapshotOf(settings.getValue(stateKey), path).digest))
        return {};
    // Settings without a tag also get here, and their path is taken as it stands.
    return juce::File(path);
}

} // namespace bt6
