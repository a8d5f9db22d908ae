#pragma once

#include <string>

namespace bt6::ui::library {

class LibraryViewModel;

/// What a library model tells the views and pages that show it. Each notice names the model that sent it, so one
/// listener can follow several models; each does nothing unless overridden. Message thread.
class LibraryModelListener {
public:
    virtual ~LibraryModelListener() = default;

    /// At the end of every commit, or once when a batch ends.
    virtual void modelChanged(LibraryViewModel&) {}
    /// At the end of every `rebuild`.
    virtual void modelRebuilt(LibraryViewModel&) {}
    /// The view mode changed, in this model or through its peer.
    virtual void modeChanged(LibraryViewModel&, const std::string& /*mode*/) {}
    /// A reveal cleared the chips of a group.
    virtual void chipMaskChanged(LibraryViewModel&, int /*chipGroup*/, int /*mask*/) {}
    /// The store detail modal opened on an offer.
    virtual void storeRowOpened(LibraryViewModel&) {}
};

} // namespace bt6::ui::library
