#pragma once

#include "format/Failure.h"
#include "import/AutoTrim.h"
#include "sources/build/WavData.h"
#include "ui/qubedit/logic/UnsavedSnapshots.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace juce {
class UndoManager;
}

namespace bt6::fmt {
struct Qub6Model;
}

namespace bt6::lib {
class PreviewService;
}

namespace bt6::ui::viz {
class B6VizService;
}

namespace bt6::ui::qubedit {

/// A set that the set editor has written.
struct SetWritten {
    std::string previousPath; ///< the file that the editor had open
    std::string path;
    bool renamed = false;        ///< saved to a place the user chose, so the lane follows the file to its new name
    bool rememberFolder = false; ///< the folder is where the next save is offered
    std::string snapshotKey;     ///< the working copy that the save has made stale
};

/// The track's input while the set editor extracts hits from it live. Message thread.
class LiveInput {
public:
    virtual ~LiveInput() = default;
    /// Starts or stops keeping what the input plays.
    virtual void arm(bool on) = 0;
    /// Appends what the input played since the last call.
    virtual void drain(std::vector<float>& out) = 0;
};

/// The audio files that the user adds to the set. Message thread.
class AudioFiles {
public:
    virtual ~AudioFiles() = default;
    /// Asks the user for a file; `chosen` gets an empty file when the user cancels.
    virtual void choose(std::function<void(const juce::File&)> chosen) = 0;
    virtual fmt::Result<lib::WavData> read(const juce::File&) = 0;
    /// How the library trims the silence around a hit, or nothing when it does not.
    virtual std::optional<lib::trim::Thresholds> trimThresholds() = 0;
};

/// What the set editor hears of its set through the instance's preview player. Message thread.
class SetPreview {
public:
    /// Where the preview player is in the sound that it plays, in frames at the player's rate.
    struct Playhead {
        bool playing = false;
        std::int64_t frame = 0;
        std::int64_t length = 0; ///< 0 when no sound is known
    };

    virtual ~SetPreview() = default;
    /// Plays one sample of the set file, counted from 1, as the lane plays it.
    virtual void playSample(const std::string& path, int sampleNumber) = 0;
    virtual Playhead playhead() = 0;
};

/// The samples that the lane played, for the editor on the lane's own set. Message thread.
class PlayedSamples {
public:
    virtual ~PlayedSamples() = default;
    /// Starts or stops keeping the samples that the lane plays; starting forgets what was kept before.
    virtual void record(bool on) = 0;
    /// Fills up to `capacity` sample numbers (from 1) that played since the last call; returns how many.
    virtual int take(int* numbers, int capacity) = 0;
};

/// Where the set editor keeps the unsaved work of its lane, so that a crash or a closed window loses none of it.
/// Message thread.
class UnsavedSnapshots {
public:
    virtual ~UnsavedSnapshots() = default;
    /// Writes the job off the message thread; `done` gets the written file, empty when nothing was written, on the
    /// message thread while the editor exists.
    virtual void writeSnapshot(logic::SnapshotJob job, std::function<void(std::string)> done) = 0;
    virtual void dropSnapshot(const std::string& snapshotKey) = 0;
    /// The lane holds edits that no save has kept, or no longer does.
    virtual void setDirty(bool dirty) = 0;
    /// A live lane's edits are all saved again: its snapshot no longer stands for the lane.
    virtual void unsavedResolved() = 0;
};

/// The lane's room levels as the set editor's level panel drags them: the lane plays each drag live. Live lane only.
/// Message thread.
class LiveRoomLevels {
public:
    virtual ~LiveRoomLevels() = default;
    virtual void begin(int channel) = 0;
    virtual void set(int channel, double level) = 0;
    /// `changed`: the drag's level stays, as one undo step; otherwise the old level comes back.
    virtual void end(int channel, bool changed) = 0;
};

/// Asks the user where a set goes. Message thread.
class SaveChooser {
public:
    virtual ~SaveChooser() = default;
    /// The folder that the last save the user placed went to, or empty.
    virtual std::string lastFolder() = 0;
    /// Offers `fileName` in `folder`; `chosen` gets the chosen path, empty when the user cancels.
    virtual void choose(const std::string& folder, const std::string& fileName,
                        std::function<void(const std::string&)> chosen) = 0;
    /// Whether the chooser's dialog has already asked the user before the path chosen replaces a file.
    virtual bool asksBeforeReplacing() const = 0;
};

/// Told once of each save that succeeded: the owner follows the file, remembers its folder and forgets the snapshot
/// that the save made stale. Message thread.
class SaveFollower {
public:
    virtual ~SaveFollower() = default;
    virtual void followWritten(const SetWritten&) = 0;
};

/// The window that shows the set editor. Message thread.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    /// Closes the set editor once the call that asks for it has returned.
    virtual void close() = 0;
    /// The window's undo and redo act on `manager` from now on.
    virtual void routeUndo(juce::UndoManager* manager) = 0;
};

/// Everything the set editor may reach outside itself, for one lane: values and hooks that the editor root fills
/// and the shell completes. A hook left empty switches off what it serves. Message thread.
struct QubEditDeps {
    using PreviewPlayhead = SetPreview::Playhead;

    std::function<void()> newHandler;
    std::function<void()> addFromAudioHandler;
    std::function<void()> resetHandler;
    std::function<void(std::function<void()> done)> saveHandler;
    std::string qubPath; ///< empty for a new set
    std::shared_ptr<const fmt::Qub6Model> legacyModel;
    int lane = 1;
    lib::PreviewService* preview = nullptr;
    std::vector<float> sessionVelocities; ///< 0 to 1
    std::uint64_t velocitySetting = 1;
    std::string userQubsFolder;
    std::string unsavedFolder;
    std::string libraryFolder;
    /// Empty where a save goes by its name to the user's sets without asking where.
    std::shared_ptr<SaveChooser> saveChooser;
    bool liveLane = false;
    /// Empty where no one follows the editor's saves.
    std::shared_ptr<SaveFollower> saveFollower;
    std::string cachedQubPath;
    std::string suggestedFolder;
    std::string suggestedName;
    /// Empty where the lane has no live input.
    std::shared_ptr<LiveInput> liveInput;
    double sampleRate = 44100.0;
    std::shared_ptr<AudioFiles> audioFiles;
    std::shared_ptr<SetPreview> setPreview;
    /// Empty where the editor neither closes itself nor points the window's undo at its own.
    std::shared_ptr<EditorHost> host;
    bool isUnsavedSet = false;
    std::string unsavedSourcePath;
    std::uint32_t provenance = 0;
    /// Empty where the editor keeps no snapshots.
    std::shared_ptr<UnsavedSnapshots> snapshots;
    viz::B6VizService* vizService = nullptr;
    /// Only for the editor on the lane's own set.
    std::shared_ptr<PlayedSamples> playedSamples;
    /// Empty where the lane does not play a room channel's level while it is dragged.
    std::shared_ptr<LiveRoomLevels> liveRoomLevels;
    std::function<void(const std::string& path)> shareHook; ///< empty: no sharing
};

} // namespace bt6::ui::qubedit
