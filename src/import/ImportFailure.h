/*
 * Names the ways an import can fail and maps each to the message shown to the user.
 */
#pragma once

#include <string_view>

namespace bt6::core {

// The values are explicit, so inserting or reordering kinds does not renumber the others.
enum class ImportFailureKind {
    None = 0,
    NothingImportable = 1,
    NoReadableAudio = 2,
    UnreadableQub = 3,
    WriteFailed = 4,
    BuildFailed = 5,
};

/// What the user is told.
constexpr std::string_view importFailureText(ImportFailureKind kind) noexcept
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new kind without a text. `None` leaves the switch and yields an empty view; the others
    // return literals, which never expire.
    switch (kind) {
    case ImportFailureKind::None: break;
    case ImportFailureKind::NothingImportable:
        return "Nothing in that selection can be imported. Choose audio files (WAV, AIFF, FLAC and other common "
               "formats), folders of them, or .qub files.";
    case ImportFailureKind::NoReadableAudio: return "None of those audio files could be read.";
    case ImportFailureKind::UnreadableQub:
        return "That .qub file could not be read. It may be damaged, or it may not be a Brontal qub.";
    case ImportFailureKind::WriteFailed: return "The new qub could not be written to your Qub Files folder.";
    case ImportFailureKind::BuildFailed:
        return "Those samples could not be made into a qub. Brontal imports mono or stereo audio recorded at 8 kHz to "
               "384 kHz.";
    }
    return {};
}

} // namespace bt6::core
