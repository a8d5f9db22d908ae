#pragma once

#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit::cmds {

/// Takes a setting from one value to another. Each is an undo step of its own, so none merges.
class SettingCmd final : public EditCmdBase {
public:
    struct Spec {
        const char* name;
        std::function<void()> writeAfter, writeBefore;
        bool alreadyApplied = false; ///< A gesture has made the change; only a redo writes it.
        bool bindsToMode = true;
    };

    explicit SettingCmd(Spec described) : spec(std::move(described)) {}

    static void perform(EditViewModel& model, Spec spec, bool newStep = true)
    {
        const char* stepName = spec.name;
        model.perform(std::make_unique<SettingCmd>(std::move(spec)), newStep, stepName);
    }

    bool bindsToMode() const override { return spec.bindsToMode; }
    const char* name() const override { return spec.name; }

    bool apply(EditViewModel&) override
    {
        if (!std::exchange(spec.alreadyApplied, false))
            spec.writeAfter();
        return true;
    }

    bool revert(EditViewModel& model) override
    {
        spec.writeBefore();
        model.selectNearestHit(selectionBefore);
        return true;
    }

private:
    Spec spec;
};

} // namespace bt6::ui::edit::cmds
