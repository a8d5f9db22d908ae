/*
 * Takes the user's choice of files and folders and queues it as one job for the import runner.
 * Control goes from the chooser to `importChosen`, which picks the library root, makes sure that
 * the target folder can be used and then enqueues. Each failure after a non-empty choice ends in a
 * notice and leaves nothing queued.
 */
#include "ui/editor/library/LibraryImport.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "core/text/MessageText.h"
#include "library/folders/LibraryFolders.h"
#include "library/importing/ImportRunner.h"
#include "platform/PathText.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/LibraryLink.h"

#include <cerrno>

namespace bt6::ui::editor {
namespace {

constexpr auto noticeTitle = "Cannot import samples";
constexpr int installedFolderUnwritable = 417, importAlreadyRunning = 416;
constexpr std::uint16_t folderNotMadeTrace = 1812;

// Gives one list separated by semicolons, beginning "*.qub;*.wav;*.wave".
juce::String choosablePatterns()
{
    juce::String patterns = "*.qub";
    for (const auto* extension : {"wav", "wave", "aif", "aiff", "aifc", "flac", "mp3", "ogg", "m4a", "aac", "caf"})
        patterns << ";*." << extension;
    return patterns;
}

/// One level only; says in the log which parent was in the way.
bool makeFolderChecked(const juce::File& folder)
{
    // The parent decides whether creation is tried at all, and its state is what the log records
    // on failure.
    const auto parent = folder.getParentDirectory();
    int error = 0;
    // JUCE would make the missing parents too, and bring back a library folder that the user has moved.
    if (!folder.isDirectory() && parent.isDirectory()) {
        // Cleared first so that a logged error number comes from this attempt and not from an
        // earlier call. It stays 0 when no attempt was made.
        errno = 0;
        if (folder.createDirectory().failed())
            error = errno;
    }
    // The disk is asked again instead of trusting the attempt's result, so a folder that something
    // else made in the meantime counts as success.
    if (!folder.isDirectory())
        log::trace(folderNotMadeTrace,
                   {parent.exists(), parent.isDirectory(), parent.isSymbolicLink(), parent.hasWriteAccess(), error},
                   parent.getFullPathName().toStdString());
    return folder.isDirectory();
}

} // namespace

LibraryImport::LibraryImport(EditorContext& shared, LibraryLink& libraryLink) : editor(shared), link(libraryLink) {}

void LibraryImport::importSamples()
{
    const widgets::FileRequest request{widgets::FileRequest::Kind::OpenFilesOrFolders,
                                       "Import samples (audio files, folders or .qub files)",
                                       {},
                                       choosablePatterns()};
    // The choice arrives after this method has returned, possibly when the editor is gone, hence
    // the lifetime guard around the callback.
    editor.choosers.choose(
        request, editor.lifetime.guard([this](const widgets::FileChoosers::Chosen& chosen) { importChosen(chosen); }));
}

void LibraryImport::importChosen(const juce::Array<juce::File>& chosen)
{
    std::vector<std::string> paths;
    // Default-constructed entries name no file and are dropped. If nothing is left, the import
    // ends without a notice.
    for (const auto& file : chosen)
        if (file != juce::File())
            paths.push_back(file.getFullPathName().toStdString());
    if (paths.empty())
        return;

    const auto locations = editor.shell.viewState.libraryLocations();
    // The fallback needs both conditions: the default folder is missing and a fallback path is
    // set. With neither folder available the main path is used, and the check below reports it as
    // missing.
    const bool usingFallback = !UiSettings::defaultFolderExists() && !locations.fallbackPath.empty();
    const auto& rootPath = usingFallback ? locations.fallbackPath : locations.mainPath;
    const juce::File root(core::utf8(rootPath));
    lib::setLibraryRootFolder(root);
    const auto rows = lib::libraryLocationRows({{rootPath, true}});
    // The raw path stands in when no row comes back, so the messages still name a folder.
    const auto shownPath = rows.empty() ? rootPath : rows.front().displayPath;

    if (!root.isDirectory()) {
        // This cannot create anything, because the parent is the missing root itself. It is called
        // for its log entry about that parent.
        makeFolderChecked(root.getChildFile("User Qubs"));
        return editor.notices.showEditorNotice(noticeTitle,
                                               core::utf8(usermsg::folderMissingMessage(usingFallback, shownPath)));
    }
    const auto userQubs = lib::userQubsFolder();
    // The checked helper runs only after a plain attempt has failed. It tries once more and logs
    // the parent's state if the folder is still not there.
    if (!userQubs.createDirectory().wasOk() && !makeFolderChecked(userQubs)) {
        return editor.notices.showEditorNotice(
            noticeTitle,
            core::utf8(usingFallback ? usermsg::folderWriteFailedMessage(shownPath)
                                     : withErrorNumber("Could not write to the installed Qub Files folder. "
                                                       "Reinstall Brontal 6 to repair access.",
                                                       installedFolderUnwritable)));
    }

    core::ImportRunner::Request request{std::move(paths), userQubs.getFullPathName().toStdString()};
    // The trim settings are read now and travel with the job.
    request.options.autoTrim = lib::trim::autoTrimSettings();
    // A busy runner refuses the request instead of lining it up, so the user has to import again
    // later. `onQueued` runs only for an accepted job.
    if (!link.importRunner().enqueueIfIdle(std::move(request)))
        return editor.notices.showEditorNotice(
            noticeTitle,
            core::utf8(withErrorNumber("An import is already running. Wait for it to finish, then import again.",
                                       importAlreadyRunning)));
    juce::NullCheckedInvocation::invoke(onQueued);
}

} // namespace bt6::ui::editor
