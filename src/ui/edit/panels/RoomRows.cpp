/*
 * Lays out the rows of the room channel panel and words a channel's gain.
 */
#include "ui/edit/panels/RoomRows.h"

#include "ui/widgets/text/ValueText.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::edit {

std::vector<RoomRow> buildRoomRows(int channelCount, std::span<const bool> present, std::span<const std::string> names)
{
    if (channelCount <= 0)
        return {};

    // With a count of 4 and channels 2 and 3 absent, this walks from 3 down to 1, and the rows
    // become channels 1, 0 and 2. `present` needs an entry for each channel it passes.
    int lastRoom = std::min(channelCount, mostRoomRows) - 1;
    while (lastRoom > 0 && !present[lastRoom])
        --lastRoom;

    const auto letteredName = [](int channel) { return std::string("Room ") + static_cast<char>('A' + channel - 1); };
    std::vector<RoomRow> rows;
    for (int channel = 1; channel <= lastRoom; ++channel)
        rows.push_back({channel, names[channel].empty() ? letteredName(channel) : names[channel], present[channel]});
    rows.push_back({0, "Direct", true});
    for (int channel = lastRoom + 1; channel < fewestRoomRows; ++channel)
        rows.push_back({channel, letteredName(channel), false});
    return rows;
}

std::string channelGainText(double levelPercent, double trimDb)
{
    if (!std::isfinite(levelPercent) || levelPercent <= 0.0)
        return "−∞ dB";
    // A level of 50 with no trim gives 20 · log10(0.5), about −6.0 dB. Levels above 100 count as
    // 100.
    return formatDb(20.0 * std::log10(std::min(levelPercent, 100.0) / 100.0) + (std::isfinite(trimDb) ? trimDb : 0.0));
}

} // namespace bt6::ui::edit
