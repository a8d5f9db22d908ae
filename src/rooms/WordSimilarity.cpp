#include "rooms/WordSimilarity.h"

namespace bt6::rooms {

double orderedWordSimilarity(const Words& a, const Words& b)
{
    if (a.empty() || b.empty())
        return 0.0;
    std::vector<std::uint32_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
    for (const std::string& x : a) {
        for (std::size_t j = 0; j < b.size(); ++j)
            current[j + 1] = x == b[j] ? previous[j] + 1 : std::max(previous[j + 1], current[j]);
        std::swap(previous, current);
    }
    return 2.0 * previous[b.size()] / static_cast<double>(a.size() + b.size());
}

} // namespace bt6::rooms
