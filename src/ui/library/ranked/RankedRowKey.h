#pragma once

#include "ui/widgets/sets/QubEntry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bt6::ui::library {

/// Names an entry of the ranked list across rebuilds of the model's lists, which move rows at any time.
struct RankedRowKey {
    int lane = -1;
    std::string path;
    std::string name;   ///< Only for an entry without a path.
    std::string itemId; ///< Only for an entry without a path.
    std::optional<int64_t> variant;

    /// `lane` is the entry's lane in the current list, else the model's lane.
    static RankedRowKey of(const QubEntry&, int lane);

    bool isEmpty() const noexcept { return lane < 0 && path.empty() && name.empty() && itemId.empty() && !variant; }
    bool operator==(const RankedRowKey&) const = default;
};

} // namespace bt6::ui::library
