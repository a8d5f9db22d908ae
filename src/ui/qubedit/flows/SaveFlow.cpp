/*
 * Takes a set from a save request to a written file. `doSave` picks the route: the owner's
 * handler, a file chooser or the dialog. Each route of its own works out a target, passes it
 * through `confirmReplacing`, writes through the view model and ends in `afterSave`. On success
 * the bundle's paths are brought in line and the owner is told before the caller's `done` runs. A
 * cancelled or refused step simply ends the chain, so `done` is dropped. Prompts and choosers
 * answer later, hence the callbacks wrapped in `whileAlive`.
 */
#include "ui/qubedit/flows/SaveFlow.h"

#include "core/Utf8.h"
#include "core/text/MessageText.h"
#include "format/signature/Provenance.h"
#include "platform/PathText.h"
#include "ui/qubedit/logic/RoomPairingNotice.h"
#include "ui/qubedit/logic/SaveLocations.h"
#include "ui/qubedit/logic/UnsavedSnapshots.h"

namespace bt6::ui::qubedit {

namespace {

constexpr int saveFailedCode = 455;
constexpr int toggleHeightPx = 26;
constexpr int rowGapPx = 6;
constexpr int rowHeightPx = 28;
constexpr int saveAsWidthPx = 92;
constexpr auto userKind = static_cast<std::int32_t>(fmt::PublisherKind::User);
const std::string setExtension = ".qub";

/// The typed name as a file stem: trimmed, legal, without a final ".qub" in any case.
std::string stemFromTyped(const juce::String& typed)
{
    // Trimmed again after the extension goes: " Kit .QUB" gives "Kit". A bare ".qub" gives an
    // empty stem, which `finishDialog` treats as no name.
    auto name = juce::File::createLegalFileName(typed.trim());
    if (name.endsWithIgnoreCase(".qub"))
        name = name.dropLastCharacters(4);
    return name.trim().toStdString();
}

/// The chosen path with ".qub" unless it has it.
std::string withSetExtension(const std::string& path)
{
    return fs::extension(path) == setExtension ? path : path + setExtension;
}

} // namespace

SaveDialogContent::SaveDialogContent(bool offerOverwrite, const juce::String& proposedName)
{
    overwrite.setRadioGroupId(1);
    saveAs.setRadioGroupId(1);
    overwrite.setEnabled(offerOverwrite);
    (offerOverwrite ? overwrite : saveAs).setToggleState(true, juce::dontSendNotification);
    name.setTitle("Qub name");
    // Set without a notification, so the proposed name does not count as typing and leaves the
    // chosen toggle alone.
    name.setText(proposedName, false);
    // Typing a name selects "Save as:", because with the overwrite toggle on the typed name would
    // be ignored.
    name.onTextChange = [this] { saveAs.setToggleState(true, juce::dontSendNotification); };
    for (auto* child : std::initializer_list<juce::Component*>{&overwrite, &saveAs, &name})
        addAndMakeVisible(*child);
    setSize(360, 92);
}

SaveDialogContent::~SaveDialogContent() = default;

void SaveDialogContent::resized()
{
    const int w = getWidth(), h = getHeight();
    overwrite.setBounds(0, 0, w, std::min(h, toggleHeightPx));
    const int rest = std::max(0, h - toggleHeightPx);
    const int top = toggleHeightPx + rowGapPx;
    // The row takes what is left under the toggle and the gap, between 0 and 28 pixels. At the
    // default height of 92 that is 92 - 26 - 6 = 60, capped to 28; at a height of 40 it is 8.
    const int row = std::min(std::max(0, rest - std::min(rest, rowGapPx)), rowHeightPx);
    const int toggleWidth = std::min(w, saveAsWidthPx);
    saveAs.setBounds(0, top, toggleWidth, row);
    name.setBounds(toggleWidth, top + 2, std::max(w - saveAsWidthPx, 0), std::max(row - 4, 0));
}

SaveFlow::SaveFlow(QubEditDeps& deps, logic::QubEditViewModel& viewModel, OverlayPrompts& asker, Hooks flowHooks)
    : bundle(deps), view(viewModel), prompts(asker), hooks(std::move(flowHooks)),
      self(std::make_shared<SaveFlow*>(this))
{}

SaveFlow::~SaveFlow() = default;

std::string SaveFlow::snapshotKey() const
{
    // The key depends on the current path as well as the model, so the save steps take it before
    // they write: a save can change the path, and the key would then no longer name the old
    // snapshot.
    return logic::snapshotKey(view.currentPath(), view.model);
}

std::string SaveFlow::oldPath() const
{
    // Unsaved work that began without a file has no old path, even when the view already holds a
    // target for it.
    return bundle.isUnsavedSet && bundle.unsavedSourcePath.empty() ? std::string{} : view.currentPath();
}

void SaveFlow::doSave(std::function<void()> done)
{
    // A handler replaces the whole flow, including the check for an empty set and everything in
    // `afterSave`.
    if (bundle.saveHandler)
        return bundle.saveHandler(std::move(done));
    // Checked before anything is asked, so the user does not pick a name for a set that cannot be
    // written.
    if (view.model.liveSampleCount == 0)
        return showSaveFailure();
    if (bundle.saveChooser != nullptr) {
        const std::string path = oldPath();
        // A set with no file yet, or one whose file lies in the unsaved-work folder, needs a real
        // place first, so the dialog with its overwrite choice is skipped.
        if (path.empty() || (!bundle.unsavedFolder.empty() && logic::isInsideFolder(path, bundle.unsavedFolder)))
            return chooseSaveLocation(std::move(done));
    }
    openDialog(std::move(done));
}

void SaveFlow::openDialog(std::function<void()> done)
{
    const bool hasFile = !view.currentPath().empty();
    const std::int32_t kind = view.currentKind();
    // Only a file of kind 0 or of the user kind may be overwritten. With any other kind, or with a
    // data source but no file, the message calls the set factory content and only a new name is
    // offered.
    const bool offerOverwrite = hasFile && (kind == 0 || kind == userKind);
    const std::string message = offerOverwrite ? "Overwrite the loaded qub, or save a new one:"
                                : hasFile || view.dataSource() != nullptr
                                    ? "This qub is factory content: it is saved as a new qub."
                                    : "A new qub: name it.";
    auto content =
        std::make_unique<SaveDialogContent>(offerOverwrite, core::utf8(view.suggestCopyName(bundle.userQubsFolder)));
    prompts.askWithContent("Save qub", message, std::move(content),
                           whileAlive([this, done](OverlayPrompts::Answer answer, juce::Component& shown) {
                               if (auto* dialog = dynamic_cast<SaveDialogContent*>(&shown))
                                   finishDialog(answer, *dialog, done);
                           }));
}

void SaveFlow::finishDialog(OverlayPrompts::Answer answer, SaveDialogContent& content, std::function<void()> done)
{
    if (answer != OverlayPrompts::Answer::First)
        return;
    // An empty name means overwrite from here on. That is why a typed name that comes out empty
    // must stop below: passed on, it would overwrite the loaded file.
    const std::string name = content.overwrite.getToggleState() ? std::string{} : stemFromTyped(content.name.getText());
    if (!content.overwrite.getToggleState() && name.empty())
        return;
    // With a default folder and a chooser, the typed name is only a proposal and the user picks
    // the final place.
    if (!name.empty() && !view.defaultSaveFolder().empty() && bundle.saveChooser != nullptr)
        return chooseSaveAsCopy(name, std::move(done));

    confirmReplacing(namedTarget(name), [this, name, done](logic::Replacing replacing) {
        // Both are read before the save, which can change the current path that they are derived
        // from.
        const std::string key = snapshotKey(), previous = oldPath();
        const auto saved = view.save(bundle.userQubsFolder, name, replacing);
        // The bundle follows only when the view now stands on the written file. A copy that leaves
        // the view where it was must not redirect the bundle, and an unchanged path needs no
        // update.
        if (saved && logic::samePath(saved->path, view.currentPath()) && !logic::samePath(saved->path, bundle.qubPath))
            adoptWritten(saved->path);
        if (saved)
            tellOwner(Told::Saved, false, previous, saved->path, key);
        afterSave(saved, done);
    });
}

std::string SaveFlow::namedTarget(const std::string& name) const
{
    const std::string current = view.currentPath();
    // Without a current file a new name lands in the user folder. This path serves the replace
    // question, so it has to match where `view.save` writes for the same name.
    if (name.empty() || current.empty())
        return name.empty() ? current : fs::joinPath(bundle.userQubsFolder, logic::fileNameFor(name));
    // A set with a file of its own is saved under a new name beside it, unless it is another's content.
    const bool legacy = view.dataSource() != nullptr && view.dataSource() == view.legacySource.get();
    return logic::resolveDestination(current, view.currentKind(), bundle.userQubsFolder, name,
                                     legacy ? std::string() : view.defaultSaveFolder())
        .path;
}

void SaveFlow::chooseSaveLocation(std::function<void()> done)
{
    std::string folder = view.defaultSaveFolder();
    // The view's own default folder wins; the chooser's last folder and the library folders are
    // candidates only when there is none.
    if (folder.empty())
        folder = logic::pickSaveFolder(bundle.saveChooser->lastFolder(), bundle.libraryFolder, bundle.userQubsFolder,
                                       bundle.unsavedFolder);
    bundle.saveChooser->choose(
        folder, logic::fileNameFor(view.model.name),
        whileAlive([this, done](const std::string& chosen) { finishSaveLocation(chosen, done); }));
}

void SaveFlow::finishSaveLocation(const std::string& chosen, std::function<void()> done)
{
    const auto check = logic::checkSaveName(chosen, bundle.unsavedFolder);
    // A choice without a file name ends the save silently.
    if (check.status == logic::SaveNameStatus::NoFileName)
        return;
    if (check.status == logic::SaveNameStatus::InsideUnsavedWork)
        return prompts.ask(OverlayPrompts::Look::Plain, "Save qub",
                           "That folder holds unsaved work. Choose a folder in your qub library.", {"OK"}, {});
    // The checked path can differ from the chosen one, so both are kept: the first is written, and
    // the pair tells whether the chooser's own question covered it.
    const std::string target = check.path;
    const auto write = [this, target, done](logic::Replacing replacing) {
        const std::string key = snapshotKey(), previous = oldPath();
        const auto saved = view.saveToPath(target, replacing);
        if (saved) {
            adoptWritten(saved->path);
            tellOwner(Told::SavedAs, true, previous, saved->path, key);
        }
        afterSave(saved, done);
    };
    confirmReplacing(target, write, chooserAskedAbout(chosen, target));
}

void SaveFlow::chooseSaveAsCopy(const std::string& name, std::function<void()> done)
{
    bundle.saveChooser->choose(view.defaultSaveFolder(), name + setExtension,
                               whileAlive([this, done](const std::string& chosen) { finishSaveAsCopy(chosen, done); }));
}

void SaveFlow::finishSaveAsCopy(const std::string& chosen, std::function<void()> done)
{
    if (chosen.empty() || fs::fileName(chosen).empty())
        return;
    const std::string target = withSetExtension(chosen);
    // Refuses the unsaved-work folder and the cached qub, either as the file itself or as a folder
    // around the target. An empty setting switches its test off.
    const bool ownFolder = (!bundle.unsavedFolder.empty() && logic::isInsideFolder(chosen, bundle.unsavedFolder)) ||
                           (!bundle.cachedQubPath.empty() && (logic::samePath(target, bundle.cachedQubPath) ||
                                                              logic::isInsideFolder(target, bundle.cachedQubPath)));
    if (ownFolder)
        return prompts.ask(OverlayPrompts::Look::Plain, "Save qub",
                           "That folder is for Brontal's own files. Choose another folder.", {"OK"}, {});
    const auto write = [this, target, done](logic::Replacing replacing) {
        const std::string key = snapshotKey(), previous = oldPath();
        const auto saved = view.saveAs(target, bundle.userQubsFolder, replacing);
        if (saved) {
            // As in `finishDialog`, the bundle moves only if the view did; the owner is told of
            // the copy either way.
            if (logic::samePath(saved->path, view.currentPath()))
                adoptWritten(saved->path);
            tellOwner(Told::Saved, true, previous, saved->path, key);
        }
        afterSave(saved, done);
    };
    confirmReplacing(target, write, chooserAskedAbout(chosen, target));
}

// A desktop's dialog has asked about the name as it was typed, and not about the one that the extension makes of it.
bool SaveFlow::chooserAskedAbout(const std::string& chosen, const std::string& target) const
{
    // If "Kit" was typed and "Kit.qub" is the target, the chooser asked about the wrong file, so
    // this is false and `confirmReplacing` asks itself.
    return bundle.saveChooser != nullptr && bundle.saveChooser->asksBeforeReplacing() &&
           logic::samePath(chosen, target);
}

void SaveFlow::confirmReplacing(const std::string& target, std::function<void(logic::Replacing)> write,
                                bool askedAlready)
{
    const juce::File file(core::utf8(target));
    // Nothing to ask when there is no other file in the way. The write still gets `Refuse`,
    // because nobody has agreed to replace a file.
    if (target.empty() || !file.existsAsFile() || logic::samePath(target, view.currentPath()))
        return write(logic::Replacing::Refuse);
    if (askedAlready)
        return write(logic::Replacing::Agreed);
    prompts.ask(OverlayPrompts::Look::Question, "Replace that file?",
                file.getFileName().toStdString() + " already exists in this folder.", {"Replace", "Cancel"},
                whileAlive([write = std::move(write)](OverlayPrompts::Answer answer) {
                    if (answer == OverlayPrompts::Answer::First)
                        write(logic::Replacing::Agreed);
                }));
}

void SaveFlow::tellOwner(Told told, bool rememberFolder, const std::string& previous, const std::string& written,
                         const std::string& key)
{
    if (bundle.saveFollower != nullptr)
        bundle.saveFollower->followWritten({.previousPath = previous,
                                            .path = written,
                                            .renamed = told == Told::SavedAs,
                                            .rememberFolder = rememberFolder,
                                            .snapshotKey = key});
}

void SaveFlow::adoptWritten(const std::string& written)
{
    bundle.qubPath = written;
    // `SetFlows::openFromBundle` prefers a legacy model to the file, so keeping it would bring
    // back the old content on a reset instead of what was just written.
    bundle.legacyModel.reset();
    // For unsaved work the written file becomes the source: a reset then reopens it, and `oldPath`
    // is no longer empty.
    if (bundle.isUnsavedSet)
        bundle.unsavedSourcePath = written;
}

void SaveFlow::afterSave(const fmt::Result<logic::SaveOutcome>& saved, const std::function<void()>& done)
{
    // Both hooks run after a failed save too, so the editor shows the model's actual state.
    if (hooks.refreshAfterEdit)
        hooks.refreshAfterEdit();
    if (hooks.reportDirty)
        hooks.reportDirty();
    if (!saved)
        return showSaveFailure();
    showRoomMatchReport(*saved);
    // Runs last and does not wait for the report to be answered. It may close the editor or
    // replace the set, so nothing here may follow it.
    if (done)
        done();
}

void SaveFlow::showRoomMatchReport(const logic::SaveOutcome& outcome)
{
    // The matching is dereferenced for the notice, so without one there is no report.
    if (outcome.unplayedRoomSamples.empty() || view.roomMatching == nullptr)
        return;
    prompts.ask(OverlayPrompts::Look::Plain, "Match room samples",
                logic::unpairedRoomNotice(outcome.unplayedRoomSamples, outcome.pairingNote, outcome.unplayedReasons,
                                          *view.roomMatching),
                {"OK"}, {});
}

void SaveFlow::showSaveFailure()
{
    // The empty set is told apart here because `doSave` sends it to the same prompt as a failed
    // write.
    const std::string body = view.model.liveSampleCount == 0
                                 ? "This QUB has no samples. Add a sample, then save it."
                                 : "The QUB could not be saved. The file on disk was not changed.";
    prompts.ask(OverlayPrompts::Look::Warning, "Cannot save the QUB", withErrorNumber(body, saveFailedCode), {"OK"},
                {});
}

} // namespace bt6::ui::qubedit
