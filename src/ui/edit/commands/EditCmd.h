#pragma once

#include "ui/edit/HitKey.h"

#include <memory>
#include <optional>

namespace bt6::ui::edit {

class EditViewModel;

/// One undoable change of the hit editor.
class EditCmdBase {
public:
    virtual ~EditCmdBase() = default;

    /// Such a command is refused while hits cannot be edited, and is undone in the map that it was made in.
    virtual bool editsHitMap() const { return false; }

    /// It is undone on the settings of the input mode that it was made in.
    virtual bool bindsToMode() const { return true; }

    /// Does, and redoes. False when nothing was changed.
    virtual bool apply(EditViewModel&) = 0;
    virtual bool revert(EditViewModel&) = 0;

    /// One command for this one followed by `later`; null when they stay two.
    virtual std::unique_ptr<EditCmdBase> mergeWith(const EditCmdBase& /*later*/) const { return nullptr; }

    virtual const char* name() const = 0;

    std::optional<HitKey> selectionBefore;
};

/// Where performed commands go.
class HistorySink {
public:
    virtual ~HistorySink() = default;

    /// Applies the command. A null `stepName` stands for the command's own.
    virtual bool perform(std::unique_ptr<EditCmdBase>, EditViewModel&, bool newStep, const char* stepName) = 0;
};

/// Ties the command to the model's selection, and to the map or the input mode that is active now.
std::unique_ptr<EditCmdBase> bindToContext(std::unique_ptr<EditCmdBase>, EditViewModel&);

} // namespace bt6::ui::edit
