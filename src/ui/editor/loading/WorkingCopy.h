#pragma once

#include "state/records/UnsavedSetRecord.h"
#include "ui/widgets/overlay/UnsavedLoadPrompt.h"

namespace bt6::ui::editor {

/// The series that a working file "<16 hex digits>-<number>.qub" belongs to; empty for any other name.
std::string unsavedOwnerTag(const std::string& fileName);

/// `name`, or else the first of "name_1", "name_2"... that no set in the folder has.
std::string suggestSaveName(const std::string& name, const juce::File& folder);

/// An edited set that exists only as a file in the "Unsaved" folder, and where saving it would put it.
class WorkingCopy {
public:
    enum class SaveResult { Saved, NoSamples, Failed };

    /// `preferredFolder` is for a set that has no file of its own yet.
    WorkingCopy(const state::UnsavedSetRecord&, const std::string& preferredFolder);

    shell::unsavedload::PromptFacts promptFacts() const;

    /// The set's own file, unless it needs a name.
    juce::File saveTarget(const std::string& name) const;

    /// Writes the set anew through the set editor's own saving, as the editor would have. A failure leaves the
    /// target as it was.
    SaveResult save(const std::string& name) const;

    bool needsName() const noexcept { return source.empty() || sourceIsProtected; }
    std::string ownerTag() const;

private:
    std::string displayName() const;

    const std::string workingPath;
    const std::string source; ///< empty for a set that has never been saved
    const bool sourceIsProtected;
    const std::uint8_t provenance;
    const juce::File folder;
};

} // namespace bt6::ui::editor
