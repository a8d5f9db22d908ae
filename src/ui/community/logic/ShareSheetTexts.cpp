#include "ui/community/logic/ShareSheetTexts.h"

#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/logic/ShareSheetModel.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace bt6::ui::community::logic {
namespace {

using core::store::community::PrivacyNoteKind;

constexpr const char* dot = " \xC2\xB7 ";
constexpr const char* chevron = " \xE2\x80\xBA ";
constexpr double bytesPerMegabyte = 1e6;

std::string plural(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + (count == 1 ? one : many);
}

std::string absoluteForm(const std::string& path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

bool laterThanUpload(ShareStep step) noexcept
{
    return step == ShareStep::completing || step == ShareStep::processing || step == ShareStep::live;
}

} // namespace

std::string pluralLabel(const std::string& label)
{
    static const std::set<std::string> counted{"sample name", "layer name", "articulation name", "dynamic group name",
                                               "tag"};
    return counted.contains(label) ? label + "s" : label;
}

std::string joinWithAnd(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

std::string percentEncode(std::string_view bytes)
{
    static constexpr const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> editNotice(const std::string& qubPath, const std::string& lanePath, const std::string& name,
                                      const std::string& laneName)
{
    if (!lanePath.empty() && absoluteForm(qubPath) == absoluteForm(lanePath))
        return std::nullopt;
    return "To edit it, " + name + " is loaded on the " + laneName + " lane.";
}

std::string ShareSheetModel::byline() const
{
    const auto who = handle.state == HandleState::known ? handle.handle : std::string("you");
    return "by " + who + dot + plural(preparation.articulations.size(), " articulation", " articulations");
}

std::string ShareSheetModel::sizeLine() const
{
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
    if (takingLonger)
        return "It's taking longer than usual. It goes live on its own.";
    if (laterThanUpload(progressStep))
        return "Live in a minute or two";
    if (progressStep == ShareStep::uploading && totalBytes != 0) {
        const auto sentMb = static_cast<std::uint64_t>(std::round(static_cast<double>(sentBytes) / bytesPerMegabyte));
        return std::to_string(sentMb) + " of " + formatSizeMB(totalBytes);
    }
    return "Getting it ready";
}

std::string ShareSheetModel::etaText(std::uint64_t nowMs) const
{
    constexpr std::uint64_t settleMs = 2000;
    if (progressStep != ShareStep::uploading || totalBytes == 0 || sentBytes == 0 || uploadStartMs == 0 ||
        nowMs < uploadStartMs + settleMs || sentBytes >= totalBytes)
        return {};
    const double rate = static_cast<double>(sentBytes) / static_cast<double>(nowMs - uploadStartMs);
    if (!(rate > 0.0))
        return {};
    const double seconds = static_cast<double>(totalBytes - sentBytes) / rate / 1000.0;
    if (seconds < 5.0)
        return "A few seconds left";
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
    if (supportAddress.empty())
        return {};
    const auto shown = validatedName();
    const auto body = "Brontal says the QUB \"" + shown +
                      "\" holds samples from a Brontal Store library, and I think that is a mistake.\n\n";
    return "mailto:" + supportAddress + "?subject=" + percentEncode("Community share: " + shown) +
           "&body=" + percentEncode(body);
}

} // namespace bt6::ui::community::logic
