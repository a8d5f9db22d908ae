#pragma once

#include "core/Clock.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace bt6 {

/// What the standalone program keeps of its session: the instance's state and the recording that it works on.
class KeptSession {
public:
    virtual ~KeptSession() = default;

    /// Message thread. As the host would save it.
    virtual juce::MemoryBlock state() = 0;
    /// Message thread. None before a recording is loaded.
    virtual juce::File recording() = 0;
};

/// Keeps the standalone program's session in its settings file while it runs, so that a kill or a crash loses at most
/// the last seconds of work: what has stopped changing for `settleMs` is written, and what keeps changing at least
/// every `longestUnsavedMs`. The state goes where JUCE's standalone wrapper saves it when its window closes and
/// restores it from at the next start; the recording goes beside it, with a tag that pairs it with its state, so that
/// a state that the wrapper stores on its own is never taken for the recording's. Every write goes through the
/// project's writer, so a kill midway leaves the last session whole. Message thread.
class SessionKeeper {
public:
    static constexpr const char* stateKey = "filterState";
    static constexpr const char* recordingKey = "recording";
    static constexpr const char* tagKey = "recordingTag";
    static constexpr double settleMs = 1000.0;
    static constexpr double longestUnsavedMs = 10000.0;

    /// `settings` must outlive the keeper; what it holds counts as written.
    SessionKeeper(juce::PropertiesFile& settings, const core::Clock& clock);

    /// Often, every half second or so: notes a change, and writes it once it has settled.
    void poll(KeptSession& session);

    /// Writes the session at once when it differs from what was written. False when that failed.
    bool saveNow(KeptSession& session);

    /// Called with the settings file the first time a write of it fails, and only then: the tries that follow fail as
    /// that one did, and one word of it is enough.
    void tellWhenItCannotKeep(std::function<void(const juce::File&)> tell);

    /// Someone else is about to store this state of the session, as the wrapper does when the window closes: the
    /// state, the recording and their tag go into the settings together now, so that whoever writes the settings
    /// next writes a pair. Nothing is written here.
    void pairWithState(const juce::MemoryBlock& state, const juce::File& recording);

    /// The recording of the session that the settings file holds, when it was kept with the state that the file
    /// holds; none otherwise. A file from before the tag pairs the two by being written at once. The file may have gone
    /// since: the session keeps it all the same, so that it comes back once the file is where it was.
    juce::File recordingToReopen() const;

private:
    struct Snapshot {
        juce::String state; ///< base64, as the settings file holds it
        juce::String recording;
        std::uint64_t digest = 0;
    };

    static Snapshot snapshotOf(juce::String state, juce::String recording);
    static Snapshot snapshotOf(const juce::MemoryBlock& state, const juce::File& recording);
    static juce::String recordingText(const juce::File& recording);
    Snapshot capture(KeptSession& session);
    /// State, recording and tag change together, in memory.
    void store(const Snapshot& snapshot);
    bool write(const Snapshot& snapshot);

    juce::PropertiesFile& settings;
    const core::Clock& clock;
    std::uint64_t writtenDigest = 0;
    std::uint64_t seenDigest = 0;
    double lastChangeMs = 0.0;
    std::optional<double> unsavedSinceMs; ///< none while the file holds the session
    std::function<void(const juce::File&)> cannotKeep;
    bool failedToKeep = false;
    /// The last state paired and its snapshot, which a capture of the same state takes up instead of encoding it again.
    struct Paired {
        juce::MemoryBlock state;
        Snapshot snapshot;
    };
    std::optional<Paired> paired;
};

} // namespace bt6
