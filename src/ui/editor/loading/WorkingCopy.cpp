/*
 * Settles where an edited set from the "Unsaved" folder belongs and writes it there. The
 * constructor fixes the source, its protection and the target folder once; from then on
 * `needsName` chooses between writing over the source and making a new file under a name. The
 * prompt's suggestion and the save target come from the same helpers, so an unanswered name leads
 * to the kind of file that the prompt proposed.
 */
#include "ui/editor/loading/WorkingCopy.h"

#include "core/Utf8.h"
#include "format/Qub6File.h"
#include "format/signature/Provenance.h"
#include "library/folders/LibraryFolders.h"
#include "platform/PathText.h"
#include "state/UnsavedFolder.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

namespace bt6::ui::editor {
namespace {

/// Sets that came from elsewhere, or in the legacy format, are only ever saved as a copy.
bool isSavedAsCopy(std::uint8_t provenance)
{
    return provenance == 1 || provenance == 2 || provenance == 4;
}

juce::File folderForNewSet(const std::string& preferred)
{
    const auto folder =
        juce::File::isAbsolutePath(core::utf8(preferred)) ? juce::File(core::utf8(preferred)) : juce::File();
    // A relative or missing folder fails `isDirectory`, and the "Unsaved" folder with all below it
    // is ruled out, since a set saved there would still count as unsaved.
    const bool usable = folder.isDirectory() && folder != unsavedFolder() && !folder.isAChildOf(unsavedFolder());
    return usable ? folder : lib::userQubsFolder();
}

// Both the test for a free name and the final target come through here, so characters that a file
// name can't hold are dropped the same way in both.
juce::File setFile(const juce::File& folder, const std::string& name)
{
    return folder.getChildFile(juce::File::createLegalFileName(core::utf8(name)) + ".qub");
}

} // namespace

std::string unsavedOwnerTag(const std::string& fileName)
{
    constexpr int tagLength = 16;
    const auto name = core::utf8(fileName);
    const auto tag = name.substring(0, tagLength);
    const auto number = name.substring(tagLength + 1).upToLastOccurrenceOf(".qub", false, false);
    // Rebuilding the name and comparing it whole checks the dash, the suffix and the length
    // together. "0123456789abcdef-12.qub" splits into its first 16 characters and "12"; with an
    // underscore for the dash the rebuilt name differs and the result is empty. Capital hex digits
    // don't match either.
    const bool matches = name == tag + "-" + number + ".qub" && tag.containsOnly("0123456789abcdef") &&
                         number.isNotEmpty() && number.containsOnly("0123456789");
    return matches ? tag.toStdString() : std::string();
}

// With "Kit.qub" and "Kit_1.qub" in the folder, "Kit" gives "Kit_2".
std::string suggestSaveName(const std::string& name, const juce::File& folder)
{
    constexpr int highestNumber = 9999;
    for (int number = 0; number <= highestNumber; ++number)
        if (const auto candidate = number == 0 ? name : name + "_" + std::to_string(number);
            !setFile(folder, candidate).exists())
            return candidate;
    return name + "_copy";
}

// A source that itself lies among the unsaved sets counts as none. `folder` reads `source`, so
// `source` must stay declared before it. The preferred folder matters only without a source; a
// copy of a protected set goes to the user's folder.
WorkingCopy::WorkingCopy(const state::UnsavedSetRecord& record, const std::string& preferredFolder)
    : workingPath(record.editorSnapshot), source(isUnsavedQubPath(record.editorSource) ? "" : record.editorSource),
      sourceIsProtected(isSavedAsCopy(record.provenance)), provenance(record.provenance),
      folder(source.empty() ? folderForNewSet(preferredFolder) : lib::userQubsFolder())
{}

std::string WorkingCopy::ownerTag() const
{
    return unsavedOwnerTag(fs::fileName(workingPath));
}

std::string WorkingCopy::displayName() const
{
    if (!source.empty())
        return fs::fileStem(source);
    const auto set = fmt::Qub6File::open(workingPath);
    const auto name = set ? set->model().mtad.name.value_or("") : std::string();
    return name.empty() ? "Untitled" : name;
}

shell::unsavedload::PromptFacts WorkingCopy::promptFacts() const
{
    const auto name = displayName();
    return {"Save changes to " + name + "?", needsName(), needsName() ? suggestSaveName(name, folder) : ""};
}

// A set that needs no name ignores `name`. A name that is given isn't checked against the folder;
// only an empty one is replaced by a free suggestion.
juce::File WorkingCopy::saveTarget(const std::string& name) const
{
    if (!needsName())
        return juce::File(core::utf8(source));
    return setFile(folder, name.empty() ? suggestSaveName(displayName(), folder) : name);
}

WorkingCopy::SaveResult WorkingCopy::save(const std::string& name) const
{
    constexpr auto userKind = static_cast<std::int32_t>(fmt::PublisherKind::User);
    qubedit::logic::QubEditViewModel set;
    if (!set.openFile(workingPath, qubedit::logic::standardReadLimits()))
        return SaveResult::Failed;
    // Tested before the target's folder is created, so a set without samples leaves nothing behind
    // on disk.
    if (set.model.liveSampleCount == 0)
        return SaveResult::NoSamples;

    const auto target = saveTarget(name);
    if (!target.getParentDirectory().createDirectory())
        return SaveResult::Failed;
    set.setSaveTarget(target.getFullPathName().toStdString(), needsName() ? userKind : provenance);
    // A working copy that was reopened unchanged must still be written.
    if (set.model.editCounter == set.model.savedEditCounter)
        ++set.model.editCounter;
    const auto saved = set.save(target.getParentDirectory().getFullPathName().toStdString(),
                                needsName() ? target.getFileNameWithoutExtension().toStdString() : std::string(),
                                qubedit::logic::Replacing::Agreed);
    return saved ? SaveResult::Saved : SaveResult::Failed;
}

} // namespace bt6::ui::editor
