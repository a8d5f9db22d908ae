/*
 * Builds the short strings that the share sheet's texts are made of, each from its arguments
 * alone, except that the path comparison also resolves relative paths against the process's
 * current folder.
 */
#include "ui/community/logic/ShareSheetTexts.h"

#include <filesystem>
#include <set>

namespace bt6::ui::community::logic {
namespace {

std::string absoluteForm(const std::string& path)
{
    // With the error_code overload a failed lookup is reported rather than thrown, and the path as
    // given is normalised instead. The normalising is textual, "a/./b/../c" becoming "a/c", so
    // links are not followed.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

} // namespace

std::string pluralLabel(const std::string& label)
{
    static const std::set<std::string> counted{"sample name", "layer name", "articulation name", "dynamic group name",
                                               "tag"};
    return counted.contains(label) ? label + "s" : label;
}

std::string joinWithAnd(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Of three items, i = 1 gets ", " before it and i = 2, the last, gets " and ".
        if (i > 0)
            out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

std::string percentEncode(std::string_view bytes)
{
    static constexpr const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // A plain char may be negative, and shifting it would index outside hex; as unsigned, 0xC3
        // gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::optional<std::string> editNotice(const std::string& qubPath, const std::string& lanePath, const std::string& name,
                                      const std::string& laneName)
{
    if (!lanePath.empty() && absoluteForm(qubPath) == absoluteForm(lanePath))
        return std::nullopt;
    return "To edit it, " + name + " is loaded on the " + laneName + " lane.";
}

} // namespace bt6::ui::community::logic
