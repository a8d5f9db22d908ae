#pragma once

#include "ui/qubedit/logic/SourceWriters.h"

#include <functional>
#include <string>
#include <vector>

namespace bt6::ui::qubedit::logic {

class QubEditViewModel;

/// Where a save of the open set goes and what the editor takes from the file it wrote. Each save is a plan: the
/// writer that suits what the editor holds, and the steps that follow it (`AfterSave`), run in one order for every
/// plan. It keeps the files that a save may replace without asking, and reads the rest of the set from the view
/// model that owns it. Message thread.
class SetSaving {
public:
    explicit SetSaving(QubEditViewModel& owner) noexcept : owner(owner) {}

    fmt::Result<SaveOutcome> save(const std::string& folder, const std::string& stem, Replacing replacingFiles);
    fmt::Result<SaveOutcome> saveToPath(const std::string& path, Replacing replacingFiles);
    fmt::Result<SaveOutcome> saveAs(const std::string& path, const std::string& fallbackFolder,
                                    Replacing replacingFiles);
    fmt::Result<SaveOutcome> commitSave(const std::string& folder, const std::string& stem);
    fmt::Result<SaveOutcome> writeNewSet(const std::string& folder, const std::string& stem);

    std::string suggestCopyName(const std::string& folder) const;
    std::string defaultSaveFolder() const;
    void setSaveFolders(std::string cache, std::string library, std::string name);
    void setSaveTarget(std::string path, std::int32_t kind);
    std::string currentPath() const;
    std::int32_t currentKind() const;
    std::vector<fmt::PayloadBlob> inMemoryPayloads() const;

    /// The set was opened from `path`, which a save may replace.
    void opened(const std::string& path) { openedPath = path; }
    /// A new set, or none: no file is the set's own.
    void forgetOwnFiles();

private:
    /// What the editor takes from a file that a save wrote, in this order.
    struct AfterSave {
        enum class Reopen : std::uint8_t {
            Never,
            Always,
            WhenChanged, ///< when the file holds audio or a place that the editor's source does not
        };
        enum class Target : std::uint8_t {
            Keep,
            Written,      ///< the next save replaces the written file
            WrittenAgain, ///< a set with gaps: the next save writes it whole again, there
            Forget,
        };
        bool audioSaved = false;       ///< the file holds the audio that only memory held
        Reopen reopen = Reopen::Never; ///< the editor goes on with the written file, and memory lets go of its audio
        Target target = Target::Keep;
    };
    /// One save: its writer, and what follows once that has written the file.
    struct SavePlan {
        std::function<fmt::Result<SaveOutcome>()> write; ///< empty when there is nothing to save
        AfterSave after;
    };
    SavePlan planSave(const std::string& folder, const std::string& stem);
    SavePlan planNewSet(const std::string& folder, const std::string& stem);
    void takeWritten(const AfterSave& after, const std::string& written);

    fmt::Result<SaveOutcome> writeFromSource(const std::string& folder, const std::string& stem,
                                             const std::optional<Destination>& destination);
    WriteContext writeContext() const;
    void rememberSaved(const std::string& path);

    QubEditViewModel& owner;
    /// The files that a save may replace without asking: the opened one, the last saved one, the owner's target.
    std::string openedPath;
    std::string lastSavedPath;
    std::string ownerTarget;
    Replacing replacing = Replacing::Refuse;
};

} // namespace bt6::ui::qubedit::logic
