#pragma once

#include "store/community/CommunityBackend.h"
#include "store/community/ShareRecords.h"
#include "ui/community/logic/ShareFieldRules.h"
#include "ui/community/logic/ShareStatusPill.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A folder shared as one collection: every audio file of it becomes a QUB of its own. The model holds the folder's
// files with what the listing found out about each, the collection's fields, which files take part and how far each
// has got, and reads and writes the folder-share file that lets a share carry on after a restart. It touches no file
// or network itself. Message thread only.
namespace bt6::ui::community::logic {

enum class FolderStage : std::uint8_t { setup = 0, running = 1, done = 2 };
enum class SkipReason : std::uint8_t { none = 0, notAudio = 1, unreadable = 2, sameAs = 3, overLimit = 4 };
enum class MemberState : std::uint8_t {
    waiting = 0,
    converting = 1,
    sending = 2,
    live = 3,
    notShared = 4,
    stopped = 5,
    sent = 6,
};

enum class FolderProblem : std::uint8_t {
    none = 0,
    reading = 1,
    nothingToShare = 2,
    name = 3,
    description = 4,
    handle = 5,
    rights = 6,
    started = 7,
};

/// How many files a folder share takes at most.
inline constexpr std::size_t maxFolderMembers = 500;

using ContentKey = std::array<std::uint8_t, 16>;

struct FolderMember {
    std::string path;
    std::string rel;
    std::string name;
    std::string detectedDrum;
    std::string drum; ///< chosen by the user; empty when none
    bool listed = false;
    SkipReason skip = SkipReason::none;
    std::int64_t sameAs = -1;
    bool read = false;
    double seconds = 0.0;
    ContentKey contentKey{};
    MemberState state = MemberState::waiting;
    std::int32_t percent = 0;
    std::string qubId;
    std::string reason;

    /// Converting or sending.
    bool busy() const noexcept { return state == MemberState::converting || state == MemberState::sending; }
    /// Waiting, converting or sending.
    bool unfinished() const noexcept { return static_cast<std::uint8_t>(state) < 3; }
};

struct StateCounts {
    unsigned done = 0, working = 0, waiting = 0, notShared = 0, stopped = 0;
};

struct FolderShareModel {
    FolderStage stage = FolderStage::setup;
    std::string folder;
    bool includeSubfolders = false;
    std::vector<FolderMember> members;
    std::string name;
    std::string description;
    std::string drum = "other";
    std::string tagError;
    std::vector<std::string> tags;
    bool rightsConfirmed = false;
    HandleField handle;
    std::vector<std::size_t> order;
    std::string collectionId;
    bool stopped = false;
    std::uint64_t nextAttemptMs = 0;

    /// Listed members, not past the limit, not yet read, in member order.
    std::vector<std::size_t> pendingReads() const;
    bool hasPendingReads() const;
    std::size_t shareableCount() const;
    std::string descriptionError() const;
    /// The first reason the share cannot start; none when it can.
    FolderProblem problem() const;
    /// The member's chosen drum, else the detected one, else the model's.
    std::string effectiveDrum(std::size_t index) const;

    std::string scanSummary() const;
    std::string rowStatus(std::size_t index) const;
    std::string memberStatus(std::size_t index) const;
    std::string title() const;
    std::string subtitle() const;
    ShareStatusPill statusPill() const;

    core::store::community::CollectionFields collectionFields() const;
    core::store::community::ShareJob memberJob(std::size_t index, const std::string& convertedFile) const;

    void setSending(std::size_t index, std::int32_t percent);
    void setNotShared(std::size_t index, std::string reason);
    /// No member of `order` is waiting, converting or sending.
    bool allFinished() const;
    StateCounts stateCounts() const;
    /// Running becomes done when every member of `order` is finished, and done running again when one is not.
    void updateStage();
    /// Marks every later member with the content of an earlier one as its repeat.
    void markRepeats();
    /// The folder-share file: one JSON object on one line.
    std::string toJson() const;
};

/// The model a folder-share file holds; none when the text is not a valid one.
std::optional<FolderShareModel> fromJson(std::string_view text);

/// Why a member's send ended without it going live.
std::string memberReason(const core::store::community::ShareOutcome& outcome);

} // namespace bt6::ui::community::logic
