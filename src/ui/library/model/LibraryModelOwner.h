#pragma once

namespace bt6::ui::library {

/// What the library model's activation and store row ask of the model that owns them. Message thread only.
class LibraryModelOwner {
public:
    virtual ~LibraryModelOwner() = default;

    /// Takes the cursor's row as the selection when asked, captures the lasso when asked, and commits.
    virtual void rebuild(bool resetSelection, bool captureLasso) = 0;
    /// Refinds the selection, reveals it and notifies.
    virtual void commit() = 0;
    /// Opens the store detail modal on the lane's entry.
    virtual void openStoreRow(int lane, int index) = 0;
    /// The modal opened: the model tells its listeners.
    virtual void storeRowOpened() = 0;
};

} // namespace bt6::ui::library
