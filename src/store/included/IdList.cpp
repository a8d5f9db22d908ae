/*
 * Reads and writes a set of ids as lines of text; the set sorts them and drops duplicates.
 */
#include "store/included/IdList.h"

namespace bt6::core::store {

std::set<std::string> parseIdList(std::string_view text)
{
    std::set<std::string> ids;
    // The limit counts distinct ids kept, so skipped or repeated lines do not use it up.
    while (!text.empty() && ids.size() < idListMaxIds) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A carriage return left inside would not survive the list being written and read again.
        if (!line.empty() && line.size() <= idListMaxIdBytes && line.find('\r') == std::string_view::npos)
            ids.emplace(line);
        // Without this stop, npos + 1 would wrap to 0 and the last line would be read forever.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return ids;
}

std::string joinIdList(const std::set<std::string>& ids)
{
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty())
            text += '\n';
        text += id;
    }
    return text;
}

} // namespace bt6::core::store
