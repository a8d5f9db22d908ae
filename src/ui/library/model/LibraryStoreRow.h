#pragma once

#include "ui/library/model/LibraryModelHooks.h"
#include "ui/library/model/LibraryModelOwner.h"
#include "ui/library/model/StorePurchase.h"

#include <functional>
#include <string>

namespace bt6::ui::library {

/// The store detail modal's operations: opening and closing it, and a purchase through its steps. It changes the
/// modal's state, calls the store's checkout (a missing one is skipped) and has the model commit. Message thread
/// only.
class LibraryStoreRow {
public:
    /// The model's hooks that the modal calls, as the model holds them.
    struct Hooks {
        const LibraryModelHooks& world;
        const std::function<void()>& onStoreRowOpened;
    };

    LibraryStoreRow(LibraryModelOwner& owner, StorePurchase& store, Hooks hooks)
        : owner(owner), store(store), hooks(hooks)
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
    Hooks hooks;
};

} // namespace bt6::ui::library
