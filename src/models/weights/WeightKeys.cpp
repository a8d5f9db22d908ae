#include "models/weights/WeightKeys.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace bt6::kitsense {

namespace {

std::optional<WeightKeys::Key> parseKey(std::string_view digits)
{
    WeightKeys::Key key;
    if (digits.size() != 2 * key.size())
        return std::nullopt;
    for (const char* pair = digits.data(); auto& byte : key) {
        if (std::from_chars(pair, pair + 2, byte, 16).ptr != pair + 2)
            return std::nullopt;
        pair += 2;
    }
    return key;
}

WeightKeys::Key keySetting(const char* name, std::string_view defaultPhrase)
{
    const char* setting = std::getenv(name);
    return parseKey(setting != nullptr ? setting : "").value_or(fmt::blake2b256(fmt::asBytes(defaultPhrase)));
}

} // namespace

WeightKeys WeightKeys::fromSettings()
{
    return {keySetting("BT6_WEIGHTS_CONTENT_KEY", "Brontal 6 default content key"),
            keySetting("BT6_WEIGHTS_ROW_KEY", "Brontal 6 default row key")};
}

} // namespace bt6::kitsense
