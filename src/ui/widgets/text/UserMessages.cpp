/*
 * Builds the sentences that tell the user what went wrong, or how far an import has come, from
 * plain flags, counts and paths. Most failures pass through withErrorNumber with a code from the
 * list below, and coded() also keeps that code as a field of the message. The functions share no
 * mutable state and call each other only to reuse wording, so they can be called in any order. An
 * empty result means that there is nothing to say.
 */
#include "ui/widgets/text/UserMessages.h"

#include "core/text/MessageText.h"

#include <algorithm>
#include <array>

namespace bt6::ui::usermsg {
namespace {

// Share refusals take 440 to 450, one for each of the kinds 1 to 11, so a new code must stay out
// of that range.
enum MessageCode {
    noReadableAudio = 411,
    importWriteFailed = 413,
    importFailed = 414,
    folderNotWritable = 417,
    analysisFailed = 422,
    downloadNotVerified = 425,
    firstShareRefusal = 440,
    folderMissing = 453,
    loadFailed = 454,
    saveFailed = 455,
};

// One argument feeds both the number in the body and the code field, so the two cannot differ.
UserMessage coded(std::string title, std::string_view body, int code)
{
    return {std::move(title), withErrorNumber(body, code), code};
}

// The order decides which reason wins. An audio file never reaches the test for an empty QUB, and
// a missing file is reported before an empty one.
std::string loadFailedBody(std::string_view forTarget, bool isAudioFile, bool fileMissing, bool openedButEmpty)
{
    // The target brings its own leading space, so an empty one leaves no gap. With " for this tom"
    // and a missing file, this reads "That QUB could not be loaded for this tom because its file
    // is missing."
    const auto sentence = [&](std::string lead, std::string_view ending) { return lead.append(forTarget).append(ending); };

    if (isAudioFile)
        return sentence("That audio file could not be loaded", fileMissing ? " because it is missing." : ". It may be damaged.");
    if (fileMissing)
        return sentence("That QUB could not be loaded", " because its file is missing.");
    if (openedButEmpty)
        return sentence("That QUB has no samples, so it could not be loaded", ".");
    return sentence("That QUB could not be loaded", ". It may be damaged, or it may not be a Brontal QUB.");
}

std::string importedSoFar(const lib::libimport::Progress& progress)
{
    auto text = "Imported " + core::groupedCount(progress.imported) + " of " + core::qubCountText(progress.total) + " so far.";
    if (progress.failed > 0)
        text += " " + core::groupedCount(progress.failed) + " could not be imported.";
    return text;
}

} // namespace

std::string folderWriteFailedMessage(std::string_view folderPath)
{
    return withErrorNumber("Could not write to the folder " + std::string(folderPath) +
                               ". Check that its drive is connected and that you can save files there.",
                           folderNotWritable);
}

std::string folderMissingMessage(bool chosenByUser, std::string_view folderPath)
{
    // Only this branch uses the path; the other ignores whatever was passed.
    if (chosenByUser)
        return withErrorNumber("The folder " + std::string(folderPath) +
                                   " is missing. Connect its drive, or press RELINK beside it in Settings under Sample "
                                   "library and choose where it is now.",
                               folderMissing);
    return withErrorNumber("Your Qub Files folder is missing. In Settings, press RELINK beside it under Sample library "
                           "and choose where it is now, or reinstall Brontal 6.",
                           folderMissing);
}

ImportProgressText importProgressMessage(bool active, bool scanning, bool stopping, std::uint64_t found,
                                         const lib::libimport::Progress& progress)
{
    // The default value is invisible and has an unknown fraction, so callers need no separate idle
    // case.
    if (!active)
        return {};

    ImportProgressText text{.visible = true, .title = "Importing qubs", .actionLabel = stopping ? "" : "STOP"};
    // While scanning, the fraction stays at unknownFraction. Afterwards 30 done of 120 gives 0.25,
    // and a total of zero gives 0 rather than a division by zero.
    if (!scanning)
        text.fraction = progress.total == 0 ? 0.0f : static_cast<float>(progress.done) / static_cast<float>(progress.total);

    // Stopping outranks the other texts, whether the import is scanning or already writing. The
    // button label is emptied at the same time, so the panel offers no second stop.
    if (stopping)
        text.body = "Stopping after the current qub.";
    else if (!scanning)
        text.body = importedSoFar(progress);
    else if (found == 0)
        text.body = "Looking through what you chose.";
    else
        text.body = "Found " + core::qubCountText(found) + " to import so far.";
    return text;
}

UserMessage importFailedMessage(core::ImportFailureKind kind)
{
    using Kind = core::ImportFailureKind;
    constexpr const char* title = "Cannot import samples";

    if (kind == Kind::NoReadableAudio)
        return coded(title, core::importFailureText(kind), noReadableAudio);
    // A failed write has its own sentence here instead of the shared text for its kind.
    if (kind == Kind::WriteFailed)
        return coded(title, "The new qub could not be written. Check that your disk has free space.", importWriteFailed);
    // Every remaining kind ends here, with the wording for BuildFailed.
    return coded(title, core::importFailureText(Kind::BuildFailed), importFailed);
}

UserMessage saveFailedMessage(bool hasNoSamples)
{
    // Both causes carry the same number; only the sentence tells them apart.
    return coded("Cannot save the QUB",
                 hasNoSamples ? "This QUB has no samples. Add a sample, then save it."
                              : "The QUB could not be saved. The file on disk was not changed.",
                 saveFailed);
}

std::string analysisFailedMessage(std::uint64_t failed)
{
    // Zero means that no count can be given, so the wording turns general. One gives "Could not
    // analyze 1 sample."
    std::string text = failed == 0 ? std::string("The samples could not be analyzed.")
                                   : "Could not analyze " + std::to_string(failed) + (failed == 1 ? " sample." : " samples.");
    return withErrorNumber(text + " No samples were moved.", analysisFailed);
}

// This is a notice rather than an error, so its code is 0 and its body carries no number.
UserMessage duplicateSamplesMessage(const std::vector<std::string>& fileNames)
{
    constexpr std::size_t mostNamed = 6;
    if (fileNames.empty())
        return {};
    if (fileNames.size() == 1)
        return {"Already in this QUB", fileNames.front() + " is already in this QUB, so it was not added again.", 0};
    std::string body = "These files are already in this QUB, so they were not added again: ";
    for (std::size_t i = 0; i < std::min(fileNames.size(), mostNamed); ++i)
        body += (i == 0 ? "" : ", ") + fileNames[i];
    // With eight files, six are named and the sentence ends in " and 2 more".
    if (fileNames.size() > mostNamed)
        body += " and " + std::to_string(fileNames.size() - mostNamed) + " more";
    return {"Already in this QUB", body + ".", 0};
}

UserMessage loadFailedMessage(LoadTarget target, bool isAudioFile, bool fileMissing, bool openedButEmpty)
{
    // The flags are the same for every target, so each branch below supplies just a title and the
    // words that name the target.
    const auto message = [&](std::string title, std::string_view forTarget) {
        return coded(std::move(title), loadFailedBody(forTarget, isAudioFile, fileMissing, openedButEmpty), loadFailed);
    };

    if (target == LoadTarget::TomRow)
        return message("Toms", " for this tom");
    if (target == LoadTarget::HiHatRow)
        return message("Hi-hats", " for these hi-hats");
    // Only a lane's title depends on the type of file; the two rows keep their names as titles.
    return message(isAudioFile ? "Cannot load that audio file" : "Cannot load that QUB", "");
}

std::string shareRefusalText(int kind)
{
    // Kind 1 is the first entry, so the order is part of the contract: inserting or moving a text
    // changes what the later kinds say. The array size and the upper bound in the return below
    // must grow together.
    static constexpr std::array<const char*, 13> texts{
        "That file isn't a QUB Brontal can share. It may be damaged, or it may not be a Brontal QUB.",
        "That QUB was made with an older Brontal. Open it in the QUB editor and save it, then share it.",
        "That QUB is from a Brontal Store library. Store libraries are yours to use in your music, but not to share.",
        "That QUB is larger than the 2 GB limit for a shared QUB.",
        "That QUB has no samples that play.",
        "That QUB holds the name of a folder on this computer in a place Brontal can't clean, so it wasn't sent.",
        "Brontal couldn't read that QUB to make the copy it sends.",
        "The QUB didn't arrive complete. Share it again.",
        "That QUB was taken down from the Community, so it can't be shared again.",
        "The Community didn't take the share. Try again later, or write to support.",
        "That file couldn't be read as audio.",
        "You're offline. Nothing was shared. Try again when you're connected.",
        "The Community isn't available right now. Nothing was shared.",
    };
    return kind >= 1 && kind <= 13 ? texts[static_cast<std::size_t>(kind - 1)] : std::string();
}

std::string shareRefusalMessage(int kind)
{
    constexpr int firstNumber = 440;
    // Kind 1 becomes 440 and kind 11 becomes 450. Kinds 12 and 13 return their text without a
    // number, and a kind outside 1 to 13 returns an empty string.
    if (kind >= 1 && kind <= 11)
        return withErrorNumber(shareRefusalText(kind), firstNumber + kind - 1);
    return shareRefusalText(kind);
}

} // namespace bt6::ui::usermsg
