#pragma once

namespace bt6::ui::library {

/// The set editor as the library page opens it, from EDIT QUB and NEW QUB. Message thread.
class SetEditorLauncher {
public:
    virtual ~SetEditorLauncher() = default;

    /// On the set that the current lane holds.
    virtual void editLoadedSet() = 0;
    virtual void newSet() = 0;
};

} // namespace bt6::ui::library
