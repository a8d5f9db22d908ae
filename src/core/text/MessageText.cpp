/*
 * Builds short texts for messages: error suffixes, grouped counts and strings shortened in the
 * middle.
 */
#include "core/text/MessageText.h"

#include <vector>

namespace bt6::ui {

std::string withErrorNumber(std::string_view text, int code)
{
    return std::string(text) + " (Error " + std::to_string(code) + ")";
}

} // namespace bt6::ui

namespace bt6::core {

std::string groupedCount(std::uint64_t count)
{
    auto digits = std::to_string(count);
    // Works from the right, so an inserted comma does not shift the digits still to be grouped:
    // 1234567 gets commas at 4, then at 1.
    for (auto groupEnd = digits.size(); groupEnd > 3; groupEnd -= 3)
        digits.insert(groupEnd - 3, 1, ',');
    return digits;
}

std::string qubCountText(std::uint64_t count)
{
    return groupedCount(count) + (count == 1 ? " qub" : " qubs");
}

std::string elideMiddle(const std::string& text, const std::function<bool(const std::string&)>& fits)
{
    if (fits(text))
        return text;

    std::vector<std::size_t> characterStarts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
            characterStarts.push_back(i);
    const auto length = characterStarts.size();
    // The end position serves as one extra start, so keeping no characters at the back yields an
    // empty tail.
    characterStarts.push_back(text.size());

    const auto keeping = [&](std::size_t kept) {
        // An odd count favours the front: keeping 5 takes 3 characters before the ellipsis and 2
        // after.
        return text.substr(0, characterStarts[(kept + 1) / 2]) + "…" + text.substr(characterStarts[length - kept / 2]);
    };

    // The binary search assumes that whatever fits still fits when shorter. Keeping 0 is never
    // tested, so the bare ellipsis is the fallback.
    std::size_t fitting = 0, tooMany = length;
    while (fitting + 1 < tooMany) {
        const auto middle = (fitting + tooMany) / 2;
        (fits(keeping(middle)) ? fitting : tooMany) = middle;
    }
    return keeping(fitting);
}

} // namespace bt6::core
