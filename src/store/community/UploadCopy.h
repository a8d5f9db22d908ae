#pragma once

#include "format/cbor/MetaEntry.h"
#include "store/community/CommunityRecord.h"
#include "store/community/ShareRecords.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bt6::fmt {
struct Qub6Model;
}

// The copy of a set that a share uploads, with the private data of this computer taken out: paths, user names and
// e-mail addresses from its texts, old import details, and a refusal when such data stays where it cannot be
// cleaned. Any thread but the audio thread.
namespace bt6::core::store::community {

/// The first e-mail address in the text, as its start and end.
std::optional<std::pair<std::size_t, std::size_t>> findEmailAddress(std::string_view text);

/// The text without its e-mail addresses, runs of spaces made one and its ends trimmed.
std::string removeEmailAddresses(std::string text);

/// Whether the bytes hold "/Users/", "\Users\", "/home/" or "Documents and Settings" in any ASCII case.
bool namesHomeFolder(std::string_view bytes);
bool anyValueNamesHomeFolder(const fmt::MetaEntries& values);

/// Adds the note unless the list holds it already.
void addPrivacyNote(std::vector<PrivacyNote>& notes, const std::string& label, PrivacyNoteKind kind);

/// Cleans one text: a path keeps its last part (with the path check on), user-name folders become "USER", e-mail
/// addresses go. Each change leaves a note with the label.
void scrubText(std::vector<PrivacyNote>& notes, std::string& text, const std::string& label, bool pathCheck);

/// Cleans the model's texts and old import details in place. False, with the place in `place`, when a home folder
/// is still named where nothing is cleaned.
bool scrubPrivateData(fmt::Qub6Model& model, std::vector<PrivacyNote>& notes, std::string& place);

/// Writes the upload copy "<id>-v<version>.qub" into the staging folder and hashes it.
ShareRefusal writeUploadCopy(const std::string& sourcePath, const std::string& stagingFolder,
    const fmt::community::CommunityRecord& record, StagedUpload& staged, const std::atomic<bool>* cancel);

} // namespace bt6::core::store::community
