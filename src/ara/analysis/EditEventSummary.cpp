/*
 * Turns a batch of edit event texts into a single trace with one count for each known kind and one
 * for the rest. Each text is split at '+', and each token is looked up in a fixed table whose
 * order is also the order of the logged counts. Nothing is kept between calls.
 */
#include "ara/analysis/EditEventSummary.h"

#include "core/log/Log.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t { editEventsTrace = 0x0406 };

constexpr std::array<std::string_view, 9> editEventNames{
    "source-added",       "source-removed",     "region-added",     "region-removed", "region-destroyed",
    "source-deactivated", "source-reactivated", "source-destroyed", "region-updated",
};

} // namespace

bool summariseEditEvents(const std::vector<const char*>& events, std::int64_t instance, std::uint64_t editEventCount,
                         bool hasSources)
{
    // One empty text alone counts as no event, so nothing is logged for it.
    const bool any = events.size() > 1 || (events.size() == 1 && std::string_view(events.front()).size() > 0);
    if (!any)
        return false;
    std::array<std::int64_t, editEventNames.size()> counts{};
    std::int64_t unknown = 0;
    for (const char* event : events) {
        std::string_view rest(event);
        while (true) {
            const auto cut = rest.find('+');
            // Without a '+' the cut is npos and the token is the whole rest. Empty tokens, as in
            // "a++b", are not counted as unknown.
            const auto token = rest.substr(0, cut);
            if (!token.empty()) {
                const auto match = std::ranges::find(editEventNames, token);
                if (match != editEventNames.end())
                    ++counts[static_cast<std::size_t>(match - editEventNames.begin())];
                else
                    ++unknown;
            }
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    diag::TraceArgs args{instance, static_cast<std::int64_t>(editEventCount), hasSources};
    for (const auto count : counts)
        args.add(count);
    // The unknown count follows the table's counts, so a new name moves it one place on.
    args.add(unknown);
    log::trace(editEventsTrace, args);
    return true;
}

} // namespace bt6::ara
