#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/qubedit/QubEditDeps.h"

namespace bt6::ui::editor {

/// Where the editor's set made of an audio file is offered to be saved: beside the audio file, else in "User Qubs",
/// else in the library folder, where each must lie outside the copy and the first two must take files; else empty.
std::string suggestedSaveFolder(const std::string& audioPath, const std::string& libraryFolder,
                                const std::string& userQubs, const std::string& copyPath);

/// The set editor's road into the processor, the library and the settings for one lane: the bundle that the shell
/// completes and opens the editor with. It keeps nothing between two bundles. Message thread.
class QubEditBundle {
public:
    explicit QubEditBundle(EditorContext&);

    /// A fresh bundle. `fullEditor` fills what only the editor on the lane's own set needs: its hits, its lane's
    /// played samples and its unsaved working copy.
    qubedit::QubEditDeps make(int lane, bool fullEditor);

    /// Told when the editor's flag of unsaved edits of a lane changes.
    std::function<void(int lane)> dirtyChanged;

    /// Asks the user for an audio file to add hits from; `chosen` gets an empty file when the user cancels.
    void chooseAudioFile(std::function<void(const juce::File&)> chosen);

private:
    struct LanePaths {
        std::string audio; ///< the audio file that the lane plays, or empty
        std::string copy;  ///< the editor's set made of it, or empty
    };
    class LaneSaves;
    class LaneSnapshots;

    /// Opens a lane that plays an audio file on a set of its own in the instance's "Unsaved" folder.
    LanePaths editableCopy(qubedit::QubEditDeps&);
    /// The played-samples hooks only for the editor itself: a view that only chooses samples never reads them.
    void fillLaneHooks(int lane, bool fullEditor, qubedit::QubEditDeps&);
    /// How far above unity the lane's set lifts each layer while the lane's levels are the set's measured ones: the
    /// set editor's level of a room is that much above what the lane's fader shows.
    std::function<double(int room)> roomScale(int lane) const;
    void fillSaves(int lane, bool fullEditor, const LanePaths&, qubedit::QubEditDeps&);
    void fillUnsavedWork(int lane, const LanePaths&, qubedit::QubEditDeps&);
    void chooseSavePath(const std::string& folder, const std::string& fileName,
                        std::function<void(const std::string&)> chosen);

    /// After a save: the folder is remembered, the lanes follow the file, the cache and the library keep it, and the
    /// snapshot that it made stale goes.
    void followWritten(int lane, bool fullEditor, const LanePaths&, const qubedit::SetWritten&);
    /// The lane follows a save of what it plays, or of the copy that stands for its audio file. Each says whether it
    /// began a reload of the lane.
    bool followRenamedQub(int lane, const std::string& oldPath, const std::string& newPath);
    bool followReplacedQub(int lane, const std::string& oldPath, const std::string& newPath);
    void followedLane(int lane, const std::string& path, bool newFile);
    /// A set file was written: it is kept in the cache, the library reads it again, and a lane that played it
    /// in the legacy format plays it anew unless a reload is on its way already.
    void refreshLaneAfterSave(int lane, const std::string& path, bool reloading);
    void dropSnapshot(int lane, const std::string& key);

    EditorContext& editor;
};

} // namespace bt6::ui::editor
