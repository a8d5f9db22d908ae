/*
 * Cleans and judges text typed for sharing, then maps refusals to message kinds. The byte tests at
 * the top feed the counting and cutting functions, and those feed the rules for names, tags and
 * descriptions. The normalise functions return the form to send or nullopt, while the error
 * functions return a sentence to show, empty when the text passes. HandleField is the one part
 * with state: an edit goes through beginEdit, setDraft and validatedDraft, and applySaveAnswer
 * either closes the editor or leaves an error.
 */
#include "ui/community/logic/ShareFieldRules.h"

#include "store/community/HandleRule.h"
#include "ui/widgets/text/UserMessages.h"

namespace bt6::ui::community::logic {
namespace {

using Code = CommunityStatus::Code;

bool isContinuation(char c) noexcept
{
    // Plain char may be signed, which would make bytes from 0x80 up negative and fail the range
    // test, hence the cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0xBF;
}

bool isWhiteSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isControl(char c) noexcept
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool holdsControl(std::string_view text, bool allowLineFeed) noexcept
{
    // isControl counts a line feed as a control character, so the flag is what lets descriptions
    // keep their line breaks.
    for (const char c : text)
        if (isControl(c) && !(allowLineFeed && c == '\n'))
            return true;
    return false;
}

/// CR LF becomes LF, and so does every other CR.
std::string withLineFeeds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // The line feed of a CR LF pair is skipped here, since the CR has already written one.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::size_t characterCount(std::string_view text) noexcept
{
    std::size_t count = 0;
    for (const char c : text)
        count += isContinuation(c) ? 0 : 1;
    return count;
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The short circuit makes seen advance on bytes that start a character, so the cut falls
        // just before the next start. With "aéb" and a count of 2, the b at byte 3 finds seen
        // equal to 2 and the first three bytes, "aé", are returned.
        if (!isContinuation(text[i]) && seen++ == count)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::string normaliseSpaces(std::string_view text)
{
    std::string out;
    bool pendingSpace = false;
    for (const char c : text) {
        if (isWhiteSpace(c)) {
            // A space is owed once something has been written, which drops leading white space.
            // The debt is paid when the next visible character arrives, so trailing white space is
            // never written.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

std::string nameError(std::string_view text)
{
    // This runs on the raw text because normaliseSpaces would turn a tab or line feed into a space
    // and hide it: "a\tb" is refused as a name, yet becomes "a b" as a tag.
    if (holdsControl(text, false))
        return "A name can't hold control characters.";
    const auto normalised = normaliseSpaces(text);
    if (normalised.empty())
        return "Give it a name.";
    if (characterCount(normalised) > maxNameCharacters)
        return "Use at most 64 characters.";
    return {};
}

std::optional<std::string> normaliseTag(std::string_view text)
{
    auto tag = normaliseSpaces(text);
    // Lower-casing comes before the allowed set is checked, as that set has no capitals. Bytes of
    // non-ASCII characters lie outside A to Z and stay unchanged, so accented capitals keep their
    // case.
    for (char& c : tag)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (tag.empty() || characterCount(tag) > maxTagCharacters)
        return std::nullopt;
    for (const char c : tag) {
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || byte >= 0x80;
        if (!allowed)
            return std::nullopt;
    }
    return tag;
}

std::optional<std::string> normaliseDescription(std::string_view text)
{
    // Line ends are unified before the control check; otherwise the CR in text with Windows line
    // ends would have the whole description refused.
    const auto unified = withLineFeeds(text);
    if (holdsControl(unified, true))
        return std::nullopt;
    std::string shortened;
    int feeds = 0;
    for (const char c : unified) {
        // Keeps at most two line feeds in a row, which is one blank line: "a\n\n\n\nb" becomes
        // "a\n\nb".
        feeds = c == '\n' ? feeds + 1 : 0;
        if (feeds <= 2)
            shortened += c;
    }
    const auto isTrimmed = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    std::size_t begin = 0, end = shortened.size();
    while (begin < end && isTrimmed(shortened[begin]))
        ++begin;
    while (end > begin && isTrimmed(shortened[end - 1]))
        --end;
    auto result = shortened.substr(begin, end - begin);
    // The limit applies to the shortened and trimmed text, so surplus blank lines don't count
    // against the user.
    if (characterCount(result) > maxDescriptionCharacters)
        return std::nullopt;
    return result;
}

std::string descriptionError(std::string_view text)
{
    if (normaliseDescription(text))
        return {};
    // normaliseDescription reports failure without a cause, so the control check is repeated to
    // find it. Turning each CR into a line feed is enough here, as the doubled feeds of a CR LF
    // pair don't affect that check; what remains is the length.
    std::string scanned(text);
    for (char& c : scanned)
        if (c == '\r')
            c = '\n';
    if (holdsControl(scanned, true))
        return "The description can't hold control characters.";
    return "Use at most 2,000 characters.";
}

int refusalKindOfLocal(ShareRefusal refusal) noexcept
{
    switch (refusal) {
    case ShareRefusal::none: return 0;
    case ShareRefusal::notAFile:
    case ShareRefusal::notAQub: return 1;
    case ShareRefusal::legacyFormat: return 2;
    case ShareRefusal::encryptedStore: return 3;
    case ShareRefusal::tooLarge: return 4;
    case ShareRefusal::noPlayableSamples: return 5;
    case ShareRefusal::privateData: return 6;
    case ShareRefusal::unreadable:
    case ShareRefusal::copyFailed: return 7;
    }
    return 10;
}

int refusalKindOfCode(std::string_view code) noexcept
{
    if (code == "encrypted")
        return 3;
    if (code == "too_large")
        return 4;
    if (code == "empty")
        return 5;
    if (code == "removed")
        return 9;
    if (code == "invalid")
        return 8;
    return 10;
}

int refusalKindOfStatus(const CommunityStatus& status) noexcept
{
    switch (status.code) {
    case Code::Ok: return 0;
    case Code::Offline: return 12;
    case Code::Unavailable: return 13;
    case Code::TooLarge: return 4;
    case Code::Removed: return 9;
    case Code::Integrity: return 8;
    default: return 10;
    }
}

void HandleField::setKnown(const std::string& newHandle)
{
    if (newHandle.empty()) {
        // An empty handle opens the editor but leaves draft and error alone, so text already typed
        // survives.
        handle.clear();
        state = HandleState::missing;
        editing = true;
        return;
    }
    handle = newHandle;
    state = HandleState::known;
    editing = false;
    error.clear();
}

void HandleField::beginEdit()
{
    editing = true;
    draft = handle;
    error.clear();
}

void HandleField::setDraft(std::string text)
{
    draft = std::move(text);
    error.clear();
}

std::string HandleField::draftError() const
{
    constexpr std::size_t maxHandleCharacters = 32, maxHandleBytes = 128;
    const auto trimmed = fmt::community::trimHandle(draft);
    if (trimmed.empty())
        return "Type a handle.";
    // isValidHandle alone decides; the tests after it merely choose the sentence. A short handle
    // of more than 128 bytes also gets the length message.
    if (fmt::community::isValidHandle(trimmed))
        return {};
    if (characterCount(trimmed) > maxHandleCharacters)
        return "Use at most 32 characters.";
    if (trimmed.size() <= maxHandleBytes)
        return "A handle can't hold control characters.";
    return "Use at most 32 characters.";
}

std::optional<std::string> HandleField::validatedDraft() const
{
    if (!draftError().empty())
        return std::nullopt;
    return fmt::community::trimHandle(draft);
}

void HandleField::applySaveAnswer(const CommunityStatus& status, const std::string& storedHandle)
{
    // Cleared before the switch because its cases return, so a failed save can be tried again too.
    saving = false;
    switch (status.code) {
    case Code::Ok: setKnown(storedHandle); return;
    case Code::Offline: error = "You're offline. Try again when you're connected."; return;
    case Code::HandleTaken:
        // One status code covers two causes, told apart by the exact message text; a different
        // wording falls to the second sentence.
        error = status.message == "handle reserved" ? "That handle can't be used. Try another."
                                                    : "Someone already uses that handle. Try another.";
        return;
    case Code::HandleInvalid:
        error = status.message == "handle length" ? "Use at most 32 characters."
                                                  : "A handle can't hold control characters.";
        return;
    default: error = usermsg::shareRefusalMessage(refusalKindOfStatus(status)); return;
    }
}

} // namespace bt6::ui::community::logic
