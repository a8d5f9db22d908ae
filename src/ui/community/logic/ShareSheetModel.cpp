/*
 * Carries one share from a chosen file to its result. After reset takes the path, load fills the
 * editable fields from a preparation or refuses the file, and problem names what still blocks
 * sending. Then job packs the fields, startSending enters the sending stage, and applyProgress and
 * applyOutcome feed in reports until the share is live, turned down or back at ready. The
 * remaining methods turn this state into texts and links for display. The stage ties it together:
 * progress is dropped outside sending, and retry returns to ready with the typed fields kept. Time
 * is passed in as nowMs; no clock is read here.
 */
#include "ui/community/logic/ShareSheetModel.h"

#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/logic/ShareSheetTexts.h"
#include "ui/widgets/text/UserMessages.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::community::logic {
namespace {

using core::store::community::ShareRefusal;
using Code = CommunityStatus::Code;
using core::store::community::PrivacyNoteKind;

constexpr const char* dot = " \xC2\xB7 ";
constexpr const char* chevron = " \xE2\x80\xBA ";
constexpr double bytesPerMegabyte = 1e6;

bool holds(const std::vector<std::string>& list, const std::string& item)
{
    return std::ranges::find(list, item) != list.end();
}

std::string plural(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + (count == 1 ? one : many);
}

// Progress text and status pill share this test, so they switch away from upload figures at the
// same step.
bool laterThanUpload(ShareStep step) noexcept
{
    return step == ShareStep::completing || step == ShareStep::processing || step == ShareStep::live;
}

} // namespace

bool isFinished(SheetStage stage) noexcept
{
    return stage == SheetStage::live || stage == SheetStage::storeSamples || stage == SheetStage::duplicate ||
           stage == SheetStage::refused;
}

// Assigning a fresh model returns the fields to their defaults, including ones added later. The
// parameters are taken by value, so passing the model's own path or folderName still works after
// that assignment.
void ShareSheetModel::reset(std::string filePath, std::string folder)
{
    *this = ShareSheetModel{};
    path = std::move(filePath);
    folderName = std::move(folder);
}

void ShareSheetModel::load(SharePreparation prepared)
{
    // Stored before the refusal test because refuse reads preparation.refusal to decide whether
    // trying again makes sense.
    preparation = std::move(prepared);
    if (preparation.refusal != ShareRefusal::none) {
        refuse(refusalKindOfLocal(preparation.refusal));
        return;
    }
    name = preparation.name;
    drum = preparation.drum.empty() ? "other" : preparation.drum;
    tags.clear();
    // Duplicates are judged after normalising, so "Snare " and "snare" give one tag. Tags that
    // normaliseTag rejects and those past the eighth are dropped without an error.
    for (const auto& given : preparation.tags)
        if (const auto tag = normaliseTag(given); tag && tags.size() < maxTags && !holds(tags, *tag))
            tags.push_back(*tag);
    // Cutting here keeps a long stored description from opening the sheet with a length error that
    // the user didn't cause.
    description = firstCharacters(preparation.description, maxDescriptionCharacters);
    previewArt = preparation.articulations.empty() ? 0 : static_cast<std::int32_t>(preparation.articulations[0].number);
    stage = SheetStage::ready;
}

bool ShareSheetModel::addTag(const std::string& text)
{
    tagError.clear();
    // Blank input is turned down quietly: false, with no error to show.
    if (normaliseSpaces(text).empty())
        return false;
    const auto tag = normaliseTag(text);
    if (!tag) {
        tagError = "A tag is up to 24 letters, digits, spaces or hyphens.";
        return false;
    }
    // Tested before the limit, so repeating a present tag succeeds even with eight tags, and the
    // list doesn't grow.
    if (holds(tags, *tag))
        return true;
    if (tags.size() < maxTags) {
        tags.push_back(*tag);
        return true;
    }
    tagError = "A QUB can have at most 8 tags.";
    return false;
}

std::vector<std::string> ShareSheetModel::suggestedTags() const
{
    constexpr std::size_t offered = 3;
    std::vector<std::string> out;
    if (tags.size() >= maxTags)
        return out;
    for (const auto& given : preparation.suggestedTags) {
        if (out.size() == offered)
            break;
        // Checked against the tags already chosen and against the suggestions picked so far, since
        // two raw suggestions can normalise to the same tag.
        if (const auto tag = normaliseTag(given); tag && !holds(tags, *tag) && !holds(out, *tag))
            out.push_back(*tag);
    }
    return out;
}

std::string ShareSheetModel::descriptionError() const
{
    // The qualifier reaches the free function, which this member's name would otherwise hide.
    return logic::descriptionError(description);
}

// Returns the first obstacle in a fixed order, so several may remain after one is solved. A handle
// whose state is still unknown doesn't block; if the service then asks for one, applyOutcome
// reopens the editor.
SheetProblem ShareSheetModel::problem() const
{
    if (stage == SheetStage::preparing)
        return SheetProblem::reading;
    if (stage != SheetStage::ready)
        return SheetProblem::notReady;
    if (!nameError(name).empty())
        return SheetProblem::name;
    if (!descriptionError().empty())
        return SheetProblem::description;
    if (handle.state == HandleState::missing || handle.editing || handle.saving)
        return SheetProblem::handle;
    if (!rightsConfirmed)
        return SheetProblem::rights;
    return SheetProblem::none;
}

std::string ShareSheetModel::validatedName() const
{
    auto cleaned = normaliseSpaces(name);
    // A name typed as blanks falls back to the one from the preparation, so texts that quote it
    // don't show an empty pair of quotes.
    return cleaned.empty() ? preparation.name : cleaned;
}

ShareJob ShareSheetModel::job() const
{
    constexpr std::size_t descriptorSize = 57;
    ShareJob out;
    // A path in uploadPath replaces the chosen file for this send, while path itself stays as it
    // was.
    out.path = uploadPath.empty() ? path : uploadPath;
    out.name = normaliseSpaces(name);
    out.drum = drum;
    // A description that fails its rules would go out empty here, so problem should return none
    // before a job is built.
    out.description = normaliseDescription(description).value_or(std::string());
    out.tags = tags;
    // Negative values are raised to 0 before the cast; -1 would otherwise become 4294967295.
    out.previewArt = static_cast<std::uint32_t>(std::max(previewArt, 0));
    // Descriptor and version travel together or not at all: a version of 0 or a size other than 57
    // leaves both at the job's defaults.
    if (preparation.descriptorVersion != 0 && preparation.descriptor.size() == descriptorSize) {
        out.descriptorVersion = preparation.descriptorVersion;
        out.descriptor = preparation.descriptor;
    }
    out.qubId = qubId;
    return out;
}

void ShareSheetModel::startSending(std::uint64_t nowMs)
{
    stage = SheetStage::sending;
    // What an earlier attempt left behind is cleared here, including its outcome and store match,
    // so that the new attempt doesn't show old figures or an old refusal.
    totalBytes = sentBytes = uploadStartMs = 0;
    takingLonger = false;
    progressStep = ShareStep::checking;
    outcome.reset();
    storeMatch.reset();
    lastProgressMs = nowMs;
}

void ShareSheetModel::applyProgress(const core::store::community::ShareProgress& progress, std::uint64_t nowMs)
{
    // A report that arrives after the outcome, or after a cancel, must not move the figures again.
    if (stage != SheetStage::sending)
        return;
    // Noted on the change into uploading alone, so later reports keep the same start and etaText
    // measures over the whole upload. This has to come before progressStep is overwritten below.
    if (progress.step == ShareStep::uploading && progressStep != ShareStep::uploading)
        uploadStartMs = nowMs;
    progressStep = progress.step;
    if (progress.step == ShareStep::uploading) {
        sentBytes = progress.sent;
        totalBytes = progress.total;
    }
    lastProgressMs = nowMs;
}

int ShareSheetModel::percent() const
{
    // Whole-number division rounds down, so 199 of 200 bytes shows 99 and 100 appears when
    // everything is sent. The cap holds if more is reported sent than the total.
    if (progressStep == ShareStep::uploading && totalBytes != 0)
        return static_cast<int>(std::min<std::uint64_t>(sentBytes * 100 / totalBytes, 100));
    // Relies on the declared order of ShareStep: completing and whatever is declared after it
    // count as 100.
    return progressStep >= ShareStep::completing ? 100 : 0;
}

void ShareSheetModel::applyOutcome(const ShareOutcome& result)
{
    outcome = result;
    switch (result.kind) {
    case ShareStep::processing:
        // Not a final result: the stage stays at sending, which also keeps retry from allowing a
        // second send.
        takingLonger = true;
        progressStep = ShareStep::processing;
        stage = SheetStage::sending;
        return;
    case ShareStep::live:
        stage = SheetStage::live;
        progressStep = ShareStep::live;
        return;
    case ShareStep::refused: {
        const std::string code = result.serverRefusal ? result.serverRefusal->code : std::string();
        // These two codes have stages of their own and skip refuse, so refusalKind and refusalText
        // aren't set for them.
        if (code == "store_samples")
            stage = SheetStage::storeSamples;
        else if (code == "duplicate")
            stage = SheetStage::duplicate;
        else
            refuse(refusalKindOfCode(code));
        return;
    }
    case ShareStep::canceled: stage = SheetStage::ready; return;
    default: break;
    }
    // Other kinds are explained by the local refusal first, and by the status when there is none.
    if (result.refusal != ShareRefusal::none) {
        refuse(refusalKindOfLocal(result.refusal));
    } else if (result.status.code == Code::SignIn) {
        // Called first for the stage; it also writes text and action, so the two lines below must
        // follow it or they would be overwritten.
        refuse(0);
        refusalAction = RefusalAction::signIn;
        refusalText = "Sign in to the Brontal store to share.";
    } else if (result.status.code == Code::HandleRequired) {
        stage = SheetStage::ready;
        // An empty handle marks it missing and opens the editor, so problem reports the handle
        // until one is saved.
        handle.setKnown({});
    } else {
        refuse(refusalKindOfStatus(result.status));
    }
}

// Sends nothing itself; it just makes the sheet ready for another startSending. A file refused
// during preparation stays refused, because a new send wouldn't change it.
void ShareSheetModel::retry()
{
    // A session that is sending keeps its send: a second send would share the file twice.
    if (stage == SheetStage::preparing || stage == SheetStage::sending || preparation.refusal != ShareRefusal::none)
        return;
    stage = SheetStage::ready;
    refusalKind = 0;
    refusalText.clear();
    refusalAction = RefusalAction::none;
}

void ShareSheetModel::refuse(int kind)
{
    stage = SheetStage::refused;
    refusalKind = kind;
    refusalText = usermsg::shareRefusalMessage(kind);
    const bool retryable = kind == 7 || kind == 8 || kind == 10 || kind == 12 || kind == 13;
    // Try again is offered just where retry would act. Kind 7 from a failed send gets the button,
    // while the same kind from the preparation does not, as retry returns early there.
    refusalAction =
        retryable && preparation.refusal == ShareRefusal::none ? RefusalAction::tryAgain : RefusalAction::none;
}

std::string ShareSheetModel::liveId() const
{
    return outcome ? outcome->qubId : std::string();
}

std::string ShareSheetModel::duplicateOfId() const
{
    return outcome && outcome->serverRefusal ? outcome->serverRefusal->original_id : std::string();
}

std::vector<std::uint8_t> ShareSheetModel::previewPeaks() const
{
    if (preparation.previewPicture.empty())
        return {};
    const auto& picture = preparation.previewPicture.front();
    return {picture.begin(), picture.end()};
}

bool ShareSheetModel::canShareWithout() const
{
    // Something must be found to leave out and something must be left to share: 5 matches of 12
    // main samples pass, 12 of 12 don't. With mainSamples at 0 that comparison is skipped.
    return storeMatch && !storeMatch->sampleUids.empty() && storeMatch->matchedSamples > 0 &&
           (storeMatch->mainSamples == 0 || storeMatch->matchedSamples < storeMatch->mainSamples);
}

std::string ShareSheetModel::byline() const
{
    const auto who = handle.state == HandleState::known ? handle.handle : std::string("you");
    return "by " + who + dot + plural(preparation.articulations.size(), " articulation", " articulations");
}

std::string ShareSheetModel::sizeLine() const
{
    // While preparing there are no counts or size to show yet, and zeros would look like facts.
    if (stage == SheetStage::preparing)
        return {};
    std::string out;
    if (!folderName.empty())
        out = "From " + folderName + chevron + preparation.name + dot;
    return out + plural(preparation.stats.playableSamples, " sample", " samples") + dot +
           formatSizeMB(preparation.size) + " of the 2 GB limit";
}

std::vector<std::string> ShareSheetModel::privacyNotes() const
{
    std::vector<std::string> folders, emails;
    bool legacy = false;
    // Compares labels in their plural form, so several notes about the same kind of item name it
    // once in the sentence.
    const auto addOnce = [](std::vector<std::string>& list, const std::string& label) {
        if (std::ranges::find(list, label) == list.end())
            list.push_back(label);
    };
    for (const auto& note : preparation.privacyNotes) {
        if (note.kind == PrivacyNoteKind::legacyImport)
            legacy = true;
        else if (note.kind == PrivacyNoteKind::emailAddress)
            addOnce(emails, pluralLabel(note.label));
        else
            addOnce(folders, pluralLabel(note.label));
    }
    std::vector<std::string> out;
    if (!folders.empty())
        out.push_back("Folder names from this computer are left out of the " + joinWithAnd(folders) + ".");
    if (!emails.empty())
        out.push_back("Email addresses are left out of the " + joinWithAnd(emails) + ".");
    if (legacy)
        out.emplace_back("Old import details that name this computer are left out.");
    return out;
}

std::string ShareSheetModel::progressText() const
{
    // Must come first: takingLonger is set together with the processing step, which the next test
    // would answer with "a minute or two".
    if (takingLonger)
        return "It's taking longer than usual. It goes live on its own.";
    if (laterThanUpload(progressStep))
        return "Live in a minute or two";
    if (progressStep == ShareStep::uploading && totalBytes != 0) {
        // Rounded to whole units of a million bytes, so 1,600,000 bytes sent shows as 2.
        const auto sentMb = static_cast<std::uint64_t>(std::round(static_cast<double>(sentBytes) / bytesPerMegabyte));
        return std::to_string(sentMb) + " of " + formatSizeMB(totalBytes);
    }
    return "Getting it ready";
}

std::string ShareSheetModel::etaText(std::uint64_t nowMs) const
{
    constexpr std::uint64_t settleMs = 2000;
    // The first two seconds give no estimate, as the rate is still unsteady. The wait also keeps
    // the divisor below at 2000 or more, and the last test keeps the unsigned subtraction from
    // wrapping.
    if (progressStep != ShareStep::uploading || totalBytes == 0 || sentBytes == 0 || uploadStartMs == 0 ||
        nowMs < uploadStartMs + settleMs || sentBytes >= totalBytes)
        return {};
    // The rate is in bytes per millisecond, hence the division by 1000 below. With 10,000,000 of
    // 40,000,000 bytes sent in 4000 ms, the rate is 2500 and 12 seconds remain.
    const double rate = static_cast<double>(sentBytes) / static_cast<double>(nowMs - uploadStartMs);
    if (!(rate > 0.0))
        return {};
    const double seconds = static_cast<double>(totalBytes - sentBytes) / rate / 1000.0;
    if (seconds < 5.0)
        return "A few seconds left";
    // Rounded to the nearest five so the text doesn't flicker: 12 seconds shows as 10, and 58
    // shows as 60 rather than as a minute.
    if (seconds < 60.0)
        return "About " + std::to_string(static_cast<long long>(std::round(seconds / 5.0)) * 5) + " seconds left";
    const auto minutes = std::max<long long>(1, static_cast<long long>(std::round(seconds / 60.0)));
    return "About " + std::to_string(minutes) + (minutes == 1 ? " minute left" : " minutes left");
}

ShareStatusPill ShareSheetModel::statusPill() const
{
    switch (stage) {
    case SheetStage::sending: {
        std::string text = "SHARING";
        text += dot;
        // The percentage gives way once the upload is over, since it would sit at 100 while the
        // service is still working.
        text += laterThanUpload(progressStep) || takingLonger ? "ALMOST LIVE" : std::to_string(percent()) + "%";
        return {ShareStatusPill::Sharing, text};
    }
    case SheetStage::live: return {ShareStatusPill::Live, "IT'S LIVE"};
    case SheetStage::storeSamples:
    case SheetStage::duplicate:
    case SheetStage::refused: return {ShareStatusPill::NotShared, "NOT SHARED"};
    default: return {};
    }
}

std::string ShareSheetModel::duplicateNote() const
{
    std::string by;
    if (outcome && outcome->serverRefusal && !outcome->serverRefusal->original_handle.empty())
        by = " by " + outcome->serverRefusal->original_handle;
    if (!duplicateName.empty())
        return "This is the same as " + duplicateName + by;
    return "This is the same as a QUB already shared" + by;
}

std::string ShareSheetModel::excludedCountText() const
{
    std::uint64_t count = 0;
    // The service's count wins over the local match; a count of 0 is treated as not given. With
    // neither source the text says 0 samples.
    if (outcome && outcome->serverRefusal && outcome->serverRefusal->count != 0)
        count = outcome->serverRefusal->count;
    else if (storeMatch)
        count = storeMatch->matchedSamples;
    return count == 1 ? "1 sample can't be shared" : std::to_string(count) + " samples can't be shared";
}

std::string ShareSheetModel::excludedWhereText() const
{
    constexpr int described = 2;
    if (!storeMatch)
        return {};
    std::vector<std::string> parts;
    int counted = 0;
    for (const auto& row : storeMatch->articulations) {
        if (row.matchedCount == 0)
            continue;
        // Two articulations are described and further ones with matches are just counted, so five
        // matching rows end in "and 3 more". Rows without matches were skipped above and don't add
        // to that number.
        if (static_cast<int>(parts.size()) == described) {
            ++counted;
            continue;
        }
        auto part = row.name.empty() ? "Articulation " + std::to_string(row.number) : row.name;
        if (row.lowestMatchedGroup == row.highestMatchedGroup)
            part += ", dynamic group " + std::to_string(row.lowestMatchedGroup);
        else
            part += ", dynamic groups " + std::to_string(row.lowestMatchedGroup) + " to " +
                    std::to_string(row.highestMatchedGroup);
        parts.push_back(std::move(part));
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i > 0 ? dot : "") + parts[i];
    if (counted > 0) {
        out += dot;
        out += "and " + std::to_string(counted) + " more";
    }
    return out;
}

std::string ShareSheetModel::withoutExplanation() const
{
    // The tests explain in turn why canShareWithout is false: the match hasn't come yet, nothing
    // would be left, or no samples were found. Full coverage is tested before the empty list, so
    // it is the reason given when both hold.
    if (!storeMatch)
        return "Finding those samples\xE2\x80\xA6";
    if (storeMatch->mainSamples != 0 && storeMatch->matchedSamples >= storeMatch->mainSamples)
        return "Every sample in this QUB matches, so nothing would be left to share.";
    if (storeMatch->sampleUids.empty())
        return "Brontal couldn't find those samples in this QUB.";
    const auto count = storeMatch->matchedSamples;
    return "The shared copy leaves " +
           (count == 1 ? std::string("that sample") : "those " + std::to_string(count) + " samples") +
           " out. Your own QUB stays exactly as it is.";
}

std::string ShareSheetModel::reportMailLink(const std::string& supportAddress) const
{
    // Without a support address there is no link, and the empty result tells the caller so.
    if (supportAddress.empty())
        return {};
    const auto shown = validatedName();
    const auto body = "Brontal says the QUB \"" + shown +
                      "\" holds samples from a Brontal Store library, and I think that is a mistake.\n\n";
    return "mailto:" + supportAddress + "?subject=" + percentEncode("Community share: " + shown) +
           "&body=" + percentEncode(body);
}

} // namespace bt6::ui::community::logic
