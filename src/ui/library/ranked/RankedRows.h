#pragma once

#include "ui/library/model/LibraryViewModel.h"
#include "ui/library/ranked/RankedRowKey.h"

#include <cstdint>
#include <vector>

namespace bt6::ui::library {

/// The ranked list as its pane walks it: the model's visible rows in order, the entry and lane behind a row, and the
/// key that names an entry across re-sorts. Holds no state of its own. Message thread.
class RankedRows {
public:
    explicit RankedRows(LibraryViewModel& model) : model(model) {}

    /// The model's rows in the order the list shows them.
    std::vector<int> visible();
    /// Null when the row is not listed or its entry has gone.
    const QubEntry* entryOf(int row);
    /// The lane whose list holds the row; the shared lane for a row that is not listed.
    int laneOf(int row);
    RankedRowKey keyOf(int row);
    RankedRowKey selectedKey();
    /// The position in `rows` of the entry with this key, or -1.
    int positionOf(const std::vector<int>& rows, const RankedRowKey&);
    /// The model row of the entry with this key, or -1.
    int rowOf(const RankedRowKey&);
    /// The position in `rows` of the model's cursor, or -1.
    int selectedPosition(const std::vector<int>& rows);
    int cursor() const noexcept { return model.current.cursor; }
    /// Changes whenever the list's membership or order does.
    std::uint64_t signature() { return model.listSignature(); }

private:
    LibraryViewModel& model;
};

} // namespace bt6::ui::library
