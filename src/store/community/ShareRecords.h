#pragma once

#include "store/community/CommunityStatus.h"
#include "store/community/ShareAnswers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What describes one share to the community, from the request to how it ended. Plain values; any thread.
namespace bt6::core::store::community {

/// One share request.
struct ShareJob {
    std::string path;
    std::string name;
    std::string drum;
    std::string description;
    std::vector<std::string> tags;
    std::uint32_t previewArt = 0;
    std::uint32_t descriptorVersion = 0;
    std::vector<float> descriptor;
    std::string collectionId;
    std::uint64_t sharedAt = 0; ///< seconds since 1970; set when the share is queued
    std::string qubId;          ///< the share this one replaces, for a new version
};

/// Progress steps, and the kinds of an outcome from `processing` on.
enum class ShareStep : std::uint8_t {
    checking = 0,
    reserving = 1,
    copying = 2,
    uploading = 3,
    completing = 4,
    processing = 5,
    live = 6,
    refused = 7,
    failed = 8,
    canceled = 9,
};

struct ShareProgress {
    ShareStep step = ShareStep::checking;
    std::uint64_t sent = 0;
    std::uint64_t total = 0;
};

/// Why a file may not be shared, decided on this computer.
enum class ShareRefusal : std::uint8_t {
    none = 0,
    notAFile = 1,
    notAQub = 2,
    legacyFormat = 3,
    encryptedStore = 4,
    tooLarge = 5,
    noPlayableSamples = 6,
    privateData = 7,
    unreadable = 8,
    copyFailed = 9,
};

enum class PrivacyNoteKind : std::uint8_t { folderName = 0, emailAddress = 1, legacyImport = 2 };

/// What the upload copy leaves out, by field.
struct PrivacyNote {
    std::string label;
    PrivacyNoteKind kind = PrivacyNoteKind::folderName;

    bool operator==(const PrivacyNote&) const = default;
};

/// The upload copy as written.
struct StagedUpload {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
    std::vector<PrivacyNote> privacyNotes;
};

/// How long a share tries.
struct SharePolicy {
    std::int32_t putAttempts = 3;
    std::int32_t statusPolls = 120;
    std::uint64_t pollIntervalMs = 5000;
    std::uint64_t retryDelayMs = 2000;
};

/// How one share ended.
struct ShareOutcome {
    ShareStep kind = ShareStep::failed;
    CommunityStatus status;
    ShareRefusal refusal = ShareRefusal::none;
    std::string detail;
    std::optional<Refusal> serverRefusal;
    std::string qubId;
    std::uint64_t version = 0;
    std::vector<PrivacyNote> privacyNotes;
};

inline constexpr std::uint64_t maxShareBytes = 2147483648ull;

} // namespace bt6::core::store::community
