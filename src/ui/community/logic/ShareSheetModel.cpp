#include "ui/community/logic/ShareSheetModel.h"

#include "ui/widgets/text/UserMessages.h"

#include <algorithm>

namespace bt6::ui::community::logic {
namespace {

using core::store::community::ShareRefusal;
using Code = CommunityStatus::Code;

bool holds(const std::vector<std::string>& list, const std::string& item)
{
    return std::ranges::find(list, item) != list.end();
}

} // namespace

bool isFinished(SheetStage stage) noexcept
{
    return stage == SheetStage::live || stage == SheetStage::storeSamples || stage == SheetStage::duplicate ||
           stage == SheetStage::refused;
}

void ShareSheetModel::reset(std::string filePath, std::string folder)
{
    *this = ShareSheetModel{};
    path = std::move(filePath);
    folderName = std::move(folder);
}

void ShareSheetModel::load(SharePreparation prepared)
{
    preparation = std::move(prepared);
    if (preparation.refusal != ShareRefusal::none) {
        refuse(refusalKindOfLocal(preparation.refusal));
        return;
    }
    name = preparation.name;
    drum = preparation.drum.empty() ? "other" : preparation.drum;
    tags.clear();
    for (const auto& given : preparation.tags)
        if (const auto tag = normaliseTag(given); tag && tags.size() < maxTags && !holds(tags, *tag))
            tags.push_back(*tag);
    description = firstCharacters(preparation.description, maxDescriptionCharacters);
    previewArt = preparation.articulations.empty() ? 0 : static_cast<std::int32_t>(preparation.articulations[0].number);
    stage = SheetStage::ready;
}

bool ShareSheetModel::addTag(const std::string& text)
{
    tagError.clear();
    if (normaliseSpaces(text).empty())
        return false;
    const auto tag = normaliseTag(text);
    if (!tag) {
        tagError = "A tag is up to 24 letters, digits, spaces or hyphens.";
        return false;
    }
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
        if (const auto tag = normaliseTag(given); tag && !holds(tags, *tag) && !holds(out, *tag))
            out.push_back(*tag);
    }
    return out;
}

std::string ShareSheetModel::descriptionError() const
{
    return logic::descriptionError(description);
}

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
    return cleaned.empty() ? preparation.name : cleaned;
}

ShareJob ShareSheetModel::job() const
{
    constexpr std::size_t descriptorSize = 57;
    ShareJob out;
    out.path = uploadPath.empty() ? path : uploadPath;
    out.name = normaliseSpaces(name);
    out.drum = drum;
    out.description = normaliseDescription(description).value_or(std::string());
    out.tags = tags;
    out.previewArt = static_cast<std::uint32_t>(std::max(previewArt, 0));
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
    totalBytes = sentBytes = uploadStartMs = 0;
    takingLonger = false;
    progressStep = ShareStep::checking;
    outcome.reset();
    storeMatch.reset();
    lastProgressMs = nowMs;
}

void ShareSheetModel::applyProgress(const core::store::community::ShareProgress& progress, std::uint64_t nowMs)
{
    if (stage != SheetStage::sending)
        return;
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
    if (progressStep == ShareStep::uploading && totalBytes != 0)
        return static_cast<int>(std::min<std::uint64_t>(sentBytes * 100 / totalBytes, 100));
    return progressStep >= ShareStep::completing ? 100 : 0;
}

void ShareSheetModel::applyOutcome(const ShareOutcome& result)
{
    outcome = result;
    switch (result.kind) {
    case ShareStep::processing:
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
    if (result.refusal != ShareRefusal::none) {
        refuse(refusalKindOfLocal(result.refusal));
    } else if (result.status.code == Code::SignIn) {
        refuse(0);
        refusalAction = RefusalAction::signIn;
        refusalText = "Sign in to the Brontal store to share.";
    } else if (result.status.code == Code::HandleRequired) {
        stage = SheetStage::ready;
        handle.setKnown({});
    } else {
        refuse(refusalKindOfStatus(result.status));
    }
}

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
    return storeMatch && !storeMatch->sampleUids.empty() && storeMatch->matchedSamples > 0 &&
           (storeMatch->mainSamples == 0 || storeMatch->matchedSamples < storeMatch->mainSamples);
}

} // namespace bt6::ui::community::logic
