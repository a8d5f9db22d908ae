#pragma once

#include "store/community/CommunityStatus.h"
#include "store/community/ShareRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How what a user types for the community is cleaned and checked before it is sent: names, tags, descriptions and
// the handle, and which refusal message a refused share shows. A character is a code point of UTF-8 text; white
// space is space, tab, line feed, vertical tab, form feed and carriage return. Pure functions, except the handle
// field, a small editable state. Message thread by use, any thread by nature.
namespace bt6::ui::community::logic {

using core::store::community::CommunityStatus;
using core::store::community::ShareRefusal;

inline constexpr std::size_t maxNameCharacters = 64;
inline constexpr std::size_t maxTagCharacters = 24;
inline constexpr std::size_t maxTags = 8;
inline constexpr std::size_t maxDescriptionCharacters = 2000;

/// The bytes of the text that start a character.
std::size_t characterCount(std::string_view text) noexcept;
/// The text cut after its first `count` characters, never inside one.
std::string firstCharacters(std::string_view text, std::size_t count);

/// White space dropped at both ends, every inner run of it made one space.
std::string normaliseSpaces(std::string_view text);
/// Why the name cannot be shared; empty when it can. The name sent is `normaliseSpaces` of it.
std::string nameError(std::string_view text);
/// The tag as it is stored and sent: spaces normalised, ASCII lower-cased, 1 to 24 characters of a to z, 0 to 9,
/// space, hyphen or any non-ASCII character.
std::optional<std::string> normaliseTag(std::string_view text);
/// The description as it is sent; a blank one is empty and acceptable.
std::optional<std::string> normaliseDescription(std::string_view text);
std::string descriptionError(std::string_view text);

/// The refusal message kinds (0 none, 1 to 13) of a local refusal, of a server refusal's code and of a status.
int refusalKindOfLocal(ShareRefusal refusal) noexcept;
int refusalKindOfCode(std::string_view code) noexcept;
int refusalKindOfStatus(const CommunityStatus& status) noexcept;

enum class HandleState : std::uint8_t { unknown = 0, missing = 1, known = 2 };

/// The account's public handle and its editor, as a share sheet, a folder share and the my-shares page hold it.
struct HandleField {
    HandleState state = HandleState::unknown;
    std::string handle; ///< when known
    std::string draft;
    std::string error;
    bool editing = false;
    bool saving = false;

    /// The handle the server gave; an empty one asks the user for one.
    void setKnown(const std::string& newHandle);
    void beginEdit();
    void setDraft(std::string text);
    std::string draftError() const;
    /// The trimmed draft when it has no error.
    std::optional<std::string> validatedDraft() const;
    /// The server's answer to a save; a failure keeps the editor as it was, with the error under it.
    void applySaveAnswer(const CommunityStatus& status, const std::string& storedHandle);
};

} // namespace bt6::ui::community::logic
