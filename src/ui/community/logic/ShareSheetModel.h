#pragma once

#include "store/community/ShareCheck.h"
#include "store/community/ShareRecords.h"
#include "store/community/StoreSamples.h"
#include "ui/community/logic/ShareFieldRules.h"
#include "ui/community/logic/ShareStatusPill.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The view model of one share of one set file: its preparation, the user's edits, the send with its progress and
// how it ended. The share service owns one per share session and fills it; the share views draw it and write the
// user's edits straight into its fields. No input or output. Message thread only.
namespace bt6::ui::community::logic {

using core::store::community::ShareJob;
using core::store::community::ShareOutcome;
using core::store::community::SharePreparation;
using core::store::community::ShareStep;
using core::store::community::StoreSampleMatch;

enum class SheetStage : std::uint8_t {
    preparing = 0,
    ready = 1,
    sending = 2,
    live = 3,
    storeSamples = 4, ///< the server found store-library samples
    duplicate = 5,    ///< the same set is already shared
    refused = 6,
};

/// Live, store samples, duplicate and refused.
bool isFinished(SheetStage stage) noexcept;

/// What keeps the sheet from being sent, the first that applies.
enum class SheetProblem : std::uint8_t {
    none = 0,
    reading = 1,
    name = 2,
    description = 3,
    handle = 4,
    rights = 5,
    notReady = 6
};

/// The button offered with a refusal.
enum class RefusalAction : std::uint8_t { none = 0, tryAgain = 1, signIn = 2 };

struct ShareSheetModel {
    std::string path;
    std::string folderName; ///< the last part of the file's folder, for the size line
    std::string uploadPath; ///< the file sent in place of `path` when not empty
    std::string qubId;      ///< the share this one replaces; empty for a first share
    SheetStage stage = SheetStage::preparing;
    SharePreparation preparation;
    std::string name; ///< as typed
    std::string drum = "other";
    std::string description; ///< as typed
    std::string tagError;
    std::vector<std::string> tags; ///< normalised, at most 8, no two equal
    std::int32_t previewArt = 0;
    bool rightsConfirmed = false;
    HandleField handle;
    ShareStep progressStep = ShareStep::checking;
    std::uint64_t sentBytes = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t uploadStartMs = 0; ///< the service's clock; 0 when unknown
    std::uint64_t lastProgressMs = 0;
    bool takingLonger = false;
    std::optional<ShareOutcome> outcome;
    std::int32_t refusalKind = 0;
    std::string refusalText;
    RefusalAction refusalAction = RefusalAction::none;
    std::string duplicateName;
    std::string notice; ///< the edit notice; Escape clears it
    std::optional<StoreSampleMatch> storeMatch;

    /// A fresh model on the file; preparing.
    void reset(std::string filePath, std::string folder);
    void setQubId(std::string id) { qubId = std::move(id); }
    void setUploadPath(std::string file) { uploadPath = std::move(file); }
    void load(SharePreparation prepared);
    /// Adds one typed tag; true when it is held afterwards.
    bool addTag(const std::string& text);
    /// Up to three tags to offer, none once 8 are held.
    std::vector<std::string> suggestedTags() const;
    std::string descriptionError() const;
    SheetProblem problem() const;
    /// The typed name cleaned, or the file's own name when that is empty.
    std::string validatedName() const;
    ShareJob job() const;
    void startSending(std::uint64_t nowMs);
    /// Sending progress as the service reports it; ignored unless sending.
    void applyProgress(const core::store::community::ShareProgress& progress, std::uint64_t nowMs);
    /// 0 to 100.
    int percent() const;
    void applyOutcome(const ShareOutcome& result);
    /// Back to ready after a refusal that the file itself did not cause; nothing while sending.
    void retry();
    void refuse(int kind);
    std::string liveId() const;
    std::string duplicateOfId() const;

    // What the sheet and its cards show.
    std::string byline() const;
    std::string sizeLine() const;
    std::vector<std::string> privacyNotes() const;
    std::string progressText() const;
    std::string etaText(std::uint64_t nowMs) const;
    ShareStatusPill statusPill() const;
    std::string duplicateNote() const;
    std::string excludedCountText() const;
    std::string excludedWhereText() const;
    std::string withoutExplanation() const;
    /// The mail that disputes a store-sample finding; empty without an address.
    std::string reportMailLink(const std::string& supportAddress) const;
    /// The preview picture of the file, 0 to 255 per column; empty when it has none.
    std::vector<std::uint8_t> previewPeaks() const;
    /// Whether a copy without the matched samples would still hold something to share.
    bool canShareWithout() const;
};

} // namespace bt6::ui::community::logic
