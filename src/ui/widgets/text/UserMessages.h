#pragma once

#include "import/ImportFailure.h"
#include "import/ImportProgress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bt6::ui {

/// A message for the user, in UTF-8.
struct UserMessage {
    std::string title;
    std::string body; ///< Already ends with the error number, if there is one.
    int code = 0;     ///< 0 for none.
};

/// The wording of what can go wrong with folders, imports, saves, loads and shares. Pure functions, for any thread.
namespace usermsg {

std::string folderWriteFailedMessage(std::string_view folderPath);

/// The path is named only for a folder that the user chose.
std::string folderMissingMessage(bool chosenByUser, std::string_view folderPath);

struct ImportProgressText {
    static constexpr float unknownFraction = -1.0f;

    bool visible = false;
    std::string title;
    std::string body;
    std::string actionLabel; ///< Empty when the panel has no button.
    float fraction = unknownFraction;
};

ImportProgressText importProgressMessage(bool active, bool scanning, bool stopping, std::uint64_t found,
                                         const lib::libimport::Progress&);
UserMessage importFailedMessage(core::ImportFailureKind);

UserMessage saveFailedMessage(bool hasNoSamples);

/// Why an automatic sort moved nothing: `failed` samples could not be measured.
std::string analysisFailedMessage(std::uint64_t failed);

/// The files whose audio the set already holds; every field empty for none.
UserMessage duplicateSamplesMessage(const std::vector<std::string>& fileNames);

enum class LoadTarget { Lane = 0, TomRow = 1, HiHatRow = 2 };
UserMessage loadFailedMessage(LoadTarget, bool isAudioFile, bool fileMissing, bool openedButEmpty);

/// Why a community share did not happen, by refusal kind 1 to 13; empty for any other kind.
std::string shareRefusalText(int kind);
/// The text of the kind, with its error number 440 to 450 for kinds 1 to 11.
std::string shareRefusalMessage(int kind);

} // namespace usermsg
} // namespace bt6::ui
