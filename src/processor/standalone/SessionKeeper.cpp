#include "processor/standalone/SessionKeeper.h"

#include "core/log/Log.h"
#include "library/settings/SafeSave.h"

#include <functional>

namespace bt6 {

SessionKeeper::SessionKeeper(juce::PropertiesFile& file, const core::Clock& time) : settings(file), clock(time)
{
    writtenDigest = seenDigest = snapshotOf(settings.getValue(stateKey), settings.getValue(recordingKey)).digest;
}

SessionKeeper::Snapshot SessionKeeper::snapshotOf(juce::String state, juce::String recording)
{
    const auto digest = std::hash<std::string>{}(state.toStdString() + '\n' + recording.toStdString());
    return {std::move(state), std::move(recording), digest};
}

SessionKeeper::Snapshot SessionKeeper::capture(KeptSession& session)
{
    const auto recording = session.recording();
    return snapshotOf(session.state().toBase64Encoding(),
                      recording == juce::File() ? juce::String() : recording.getFullPathName());
}

void SessionKeeper::poll(KeptSession& session)
{
    const double nowMs = clock.nowMillis();
    const auto snapshot = capture(session);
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
    if (nowMs - lastChangeMs < settleMs && nowMs - *unsavedSinceMs < longestUnsavedMs)
        return;
    if (!write(snapshot))
        lastChangeMs = nowMs; // the next try waits as long as a change would
}

bool SessionKeeper::saveNow(KeptSession& session)
{
    const auto snapshot = capture(session);
    return snapshot.digest == writtenDigest || write(snapshot);
}

bool SessionKeeper::write(const Snapshot& snapshot)
{
    settings.setValue(stateKey, snapshot.state);
    if (snapshot.recording.isEmpty())
        settings.removeValue(recordingKey);
    else
        settings.setValue(recordingKey, snapshot.recording);
    if (!lib::saveSafely(settings)) {
        log::write("The session could not be kept in " + settings.getFile().getFullPathName().toStdString());
        return false;
    }
    writtenDigest = seenDigest = snapshot.digest;
    unsavedSinceMs.reset();
    return true;
}

juce::File SessionKeeper::recordingToReopen() const
{
    const auto path = settings.getValue(recordingKey);
    if (!juce::File::isAbsolutePath(path))
        return {};
    const juce::File file(path);
    return file.existsAsFile() ? file : juce::File();
}

} // namespace bt6
