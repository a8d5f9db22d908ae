#pragma once

#include <span>
#include <string>
#include <vector>

namespace bt6::ui::edit {

/// A row of the room channel panel. Channel 0 is the direct sound.
struct RoomRow {
    int channel = 0;
    std::string name;
    bool enabled = false;

    bool operator==(const RoomRow&) const = default;
};

inline constexpr int fewestRoomRows = 3, mostRoomRows = 4;

/// The rooms up to the last one with audio, then the direct sound, then placeholders. No rows without channels.
std::vector<RoomRow> buildRoomRows(int channelCount, std::span<const bool> present, std::span<const std::string> names);

/// "−6.0 dB": a channel's level and trim together.
std::string channelGainText(double levelPercent, double trimDb);

} // namespace bt6::ui::edit
