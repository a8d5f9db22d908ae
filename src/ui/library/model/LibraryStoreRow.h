#pragma once

#include "ui/library/model/LibraryModelHooks.h"
#include "ui/library/model/LibraryModelOwner.h"
#include "ui/library/model/StorePurchase.h"

#include <string>

namespace bt6::ui::library {

/// The store detail modal's operations: opening and closing it, and a purchase through its steps. It changes the
/// modal's state, calls the store's checkout (a missing one is skipped) and has the model commit. Message thread
/// only.
class LibraryStoreRow {
public:
    /// `world` is the model's hooks, as the model holds them.
    LibraryStoreRow(LibraryModelOwner& owner, StorePurchase& store, const LibraryModelHooks& world)
        : owner(owner), store(store), world(world)
    {}

    void open(int lane, int index);
    /// Reports a purchase still being made as cancelled.
    void close();
    /// Starts the purchase when the offer can be bought. True when it started.
    bool buy();
    void started();
    void progress(int percent);
    void installed();
    void failed(std::string text);

private:
    LibraryModelOwner& owner;
    StorePurchase& store;
    const LibraryModelHooks& world;
};

} // namespace bt6::ui::library
