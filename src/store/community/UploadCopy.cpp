/*
 * Writes the copy of a set that gets uploaded, with personal text taken out. Known text fields are
 * edited in place by scrubText, which notes what it changed. Raw values and extra chunks are only
 * searched, and a home folder found there stops the copy. writeUploadCopy runs scrubPrivateData as
 * the editing step of writeCommunityCopy, then takes size and hash from the finished file.
 */
#include "store/community/UploadCopy.h"

#include "core/text/Capitals.h"
#include "core/text/UserPaths.h"
#include "format/model/Mtad.h"
#include "format/model/Qub6Model.h"
#include "store/FileIo.h"
#include "store/community/CommunityCopy.h"

#include <algorithm>
#include <array>

namespace bt6::core::store::community {
namespace {

// Compares ASCII ranges directly, so the result does not depend on the locale and bytes of
// multi-byte characters never count.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLocalPartByte(char c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '%' || c == '+' || c == '-' || c == '.' || c == '_';
}

bool isDomainByte(char c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.';
}

// Compares without regard to ASCII case at each position where the marker still fits: "C:\USERS\x"
// matches "\Users\" at position 2.
bool containsFolded(std::string_view bytes, std::string_view marker)
{
    if (bytes.size() < marker.size())
        return false;
    for (std::size_t i = 0; i + marker.size() <= bytes.size(); ++i) {
        std::size_t k = 0;
        while (k < marker.size() && asciiLower(bytes[i + k]) == asciiLower(marker[k]))
            ++k;
        if (k == marker.size())
            return true;
    }
    return false;
}

// A slash alone does not make a path, so "Kick/Snare" stays whole. The first test also guarantees
// that the text is not empty before front() is read.
bool isPath(std::string_view text)
{
    if (text.find_first_of("/\\") == std::string_view::npos)
        return false;
    if (text.front() == '/' || text.front() == '\\')
        return true;
    // A drive letter, colon and slash, as in "C:/Kits".
    if (text.size() >= 3 && isAsciiLetter(text[0]) && text[1] == ':' && (text[2] == '\\' || text[2] == '/'))
        return true;
    return text.starts_with("~/") || namesHomeFolder(text);
}

std::string_view asText(const fmt::Bytes& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void scrubOptional(std::vector<PrivacyNote>& notes, std::optional<std::string>& text, const char* label,
    bool pathCheck)
{
    if (text)
        scrubText(notes, *text, label, pathCheck);
}

} // namespace

std::optional<std::pair<std::size_t, std::size_t>> findEmailAddress(std::string_view text)
{
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        std::size_t start = at;
        while (start > 0 && isLocalPartByte(text[start - 1]))
            --start;
        std::size_t end = at + 1;
        while (end < text.size() && isDomainByte(text[end]))
            ++end;
        // A dot or hyphen at the end belongs to the sentence, not to the domain.
        while (end > at + 1 && (text[end - 1] == '-' || text[end - 1] == '.'))
            --end;
        const auto domain = text.substr(at + 1, end - at - 1);
        if (start == at || domain.empty() || domain.front() == '.')
            continue;
        const auto lastDot = domain.rfind('.');
        if (lastDot == std::string_view::npos || lastDot == 0)
            continue;
        const auto top = domain.substr(lastDot + 1);
        if (top.size() < 2 || !std::all_of(top.begin(), top.end(), isAsciiLetter))
            continue;
        return std::make_pair(start, end);
    }
    return std::nullopt;
}

std::string removeEmailAddresses(std::string text)
{
    while (const auto found = findEmailAddress(text))
        text.erase(found->first, found->second - found->first);
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Searches anywhere in the bytes, so it serves binary values as well as text.
bool namesHomeFolder(std::string_view bytes)
{
    static constexpr std::array<std::string_view, 4> markers{"/Users/", "\\Users\\", "/home/",
        "Documents and Settings"};
    for (auto marker : markers)
        if (containsFolded(bytes, marker))
            return true;
    return false;
}

bool anyValueNamesHomeFolder(const fmt::MetaEntries& values)
{
    for (const auto& value : values)
        if (namesHomeFolder(asText(value.value)))
            return true;
    return false;
}

// The same label and kind is listed once, however many fields share it. One label can still appear
// with two kinds.
void addPrivacyNote(std::vector<PrivacyNote>& notes, const std::string& label, PrivacyNoteKind kind)
{
    const PrivacyNote note{label, kind};
    if (std::find(notes.begin(), notes.end(), note) == notes.end())
        notes.push_back(note);
}

// A path is cut first, so the later steps see only its last part: "/Users/jo/Kick.wav" becomes
// "Kick.wav" with one folder note. A path that ends in a slash leaves an empty text.
void scrubText(std::vector<PrivacyNote>& notes, std::string& text, const std::string& label, bool pathCheck)
{
    if (pathCheck && isPath(text)) {
        text = text.substr(text.find_last_of("/\\") + 1);
        addPrivacyNote(notes, label, PrivacyNoteKind::folderName);
    }
    // Compared with the original so that a note is added only when something was really taken out.
    if (auto scrubbed = core::scrubUserPaths(text); scrubbed != text) {
        text = std::move(scrubbed);
        addPrivacyNote(notes, label, PrivacyNoteKind::folderName);
    }
    if (findEmailAddress(text)) {
        text = removeEmailAddresses(std::move(text));
        addPrivacyNote(notes, label, PrivacyNoteKind::emailAddress);
    }
}

// Changes the model as it goes, so after false the model is partly edited and must be dropped.
// place is set only on false and names the part that stopped the copy.
bool scrubPrivateData(fmt::Qub6Model& model, std::vector<PrivacyNote>& notes, std::string& place)
{
    auto& mtad = model.mtad;
    scrubOptional(notes, mtad.name, "instrument name", true);
    scrubOptional(notes, mtad.aux_text_6, "collection", true);
    // Running text is not cut as a path. Otherwise "See /home/jo/kits for more" would shrink to
    // "kits for more".
    scrubOptional(notes, mtad.aux_text_7, "description", false);
    scrubOptional(notes, mtad.creator, "authoring tool", true);
    scrubOptional(notes, mtad.drum_type, "drum type", true);
    for (auto& tag : mtad.aux_texts)
        scrubText(notes, tag, "tag", true);
    // A tag can end up empty, for instance when it was nothing but an e-mail address.
    std::erase_if(mtad.aux_texts, [](const std::string& tag) { return tag.empty(); });
    for (auto& layer : mtad.layers)
        scrubOptional(notes, layer.name, "layer name", true);
    for (auto& articulation : mtad.articulations)
        scrubOptional(notes, articulation.name, "articulation name", true);
    for (auto& sample : model.samples)
        scrubOptional(notes, sample.name, "sample name", true);

    // The old header and warnings are cleared in every case; the note is added only when they held
    // something private. The search must therefore come before the clearing.
    if (auto& legacy = model.legacy_origin) {
        bool held = namesHomeFolder(asText(legacy->legacy_header));
        for (const auto& warning : legacy->legacy_warnings)
            held = held || namesHomeFolder(warning) || findEmailAddress(warning).has_value();
        if (held)
            addPrivacyNote(notes, "legacy import details", PrivacyNoteKind::legacyImport);
        legacy->legacy_header.clear();
        legacy->legacy_warnings.clear();
    }

    // From here on values are only searched. Their layout is not known here, so cutting bytes out
    // could damage them, and a hit refuses the whole copy. The community record's own entry is
    // exempt.
    for (const auto& entry : mtad.extras)
        if (entry.key != fmt::communityRecordKey && namesHomeFolder(asText(entry.value))) {
            place = "QUB details";
            return false;
        }
    const auto refuse = [&](const char* where) {
        place = where;
        return false;
    };
    for (const auto& layer : mtad.layers)
        if (anyValueNamesHomeFolder(layer.extras))
            return refuse("layer details");
    for (const auto& articulation : mtad.articulations)
        if (anyValueNamesHomeFolder(articulation.extras))
            return refuse("articulation details");
    for (const auto& group : mtad.dynamics)
        if (anyValueNamesHomeFolder(group.extras))
            return refuse("dynamic group details");
    for (const auto& sample : model.samples)
        if (anyValueNamesHomeFolder(sample.extras))
            return refuse("sample details");
    // Clearing the header and warnings above leaves these extra values in place, so they need
    // their own search.
    if (model.legacy_origin && anyValueNamesHomeFolder(model.legacy_origin->extras))
        return refuse("legacy import details");
    for (const auto& chunk : model.extra_chunks)
        if (namesHomeFolder(asText(chunk.bytes)))
            return refuse("extra data in the QUB");
    return true;
}

// On success staged describes the finished file. When the copying step fails, its path, size and
// hash stay unset, but it may hold the notes gathered so far.
ShareRefusal writeUploadCopy(const std::string& sourcePath, const std::string& stagingFolder,
    const fmt::community::CommunityRecord& record, StagedUpload& staged, const std::atomic<bool>* cancel)
{
    staged = StagedUpload{};
    if (stagingFolder.empty() || fileio::isLink(stagingFolder))
        return ShareRefusal::copyFailed;
    if (const auto slash = stagingFolder.find_last_of("/\\"); slash != std::string::npos && slash > 0)
        fileio::makeDirectory(stagingFolder.substr(0, slash));
    fileio::makeDirectory(stagingFolder);
    // Id "abc" with version 3 gives "abc-v3.qub". The same reservation leads to the same name, so
    // a leftover from an earlier try is removed below.
    const std::string name = record.id + "-v" + std::to_string(record.version) + ".qub";
    const std::string target = stagingFolder.ends_with('/') ? stagingFolder + name : stagingFolder + "/" + name;
    if (fileio::statPath(target).exists) {
        if (fileio::isLink(target))
            return ShareRefusal::copyFailed;
        fileio::removeFile(target);
    }

    // The error code cannot tell private data from other invalid models, so this flag carries the
    // reason out of the callback.
    bool privateDataLeft = false;
    const auto copied = fmt::community::writeCommunityCopy(sourcePath, target, record, fmt::Qub6ReaderPolicy{},
        [&](fmt::Qub6Model& model) -> fmt::Result<fmt::Unit> {
            std::string place;
            if (!scrubPrivateData(model, staged.privacyNotes, place)) {
                privateDataLeft = true;
                return fmt::failWith(fmt::ErrorCode::ModelInvalid, "community copy: private data");
            }
            return fmt::Unit{};
        });
    if (!copied) {
        // A failed copy may have left part of a file, so the target goes before the reason is
        // sorted out.
        fileio::removeFile(target);
        if (privateDataLeft)
            return ShareRefusal::privateData;
        return copied.error().code == fmt::ErrorCode::Unsupported ? ShareRefusal::encryptedStore
                                                                  : ShareRefusal::copyFailed;
    }
    // Taken from the file on disk, since these are the bytes the ticket and the PUT must agree
    // with. An empty hash counts as a failed copy.
    const auto written = fileio::statPath(target);
    const std::string hash = written.exists ? fileio::sha256File(target, cancel) : std::string{};
    if (!written.exists || hash.empty()) {
        fileio::removeFile(target);
        staged = StagedUpload{};
        return ShareRefusal::copyFailed;
    }
    // A file of exactly 2147483648 bytes still passes. The size is known only now, because the
    // copy differs from the source.
    if (written.size > maxShareBytes) {
        fileio::removeFile(target);
        staged = StagedUpload{};
        return ShareRefusal::tooLarge;
    }
    staged.path = target;
    staged.size = written.size;
    staged.sha256 = hash;
    return ShareRefusal::none;
}

} // namespace bt6::core::store::community
