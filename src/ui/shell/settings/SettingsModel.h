#pragma once

#include "ui/shell/settings/SettingsCards.h"
#include "ui/shell/settings/SettingsHooks.h"
#include "ui/widgets/undo/ParamUndo.h"

#include <optional>

namespace bt6::ui::shell {

/// Where each settings row gets its value and where a change goes: to the engine's parameters, to the selected lane or
/// to the user's preferences. It keeps no values of its own. Message thread.
class SettingsModel {
public:
    explicit SettingsModel(SettingsHooks);

    /// The position among the row's options.
    int choice(const SettingsRow&) const;

    /// One undo step, if the row has a parameter.
    void setChoice(const SettingsRow&, int index);

    /// In the row's unit.
    float sliderValue(const SettingsRow&) const;
    void setSliderValue(const SettingsRow&, float value);

    /// What a row's parameter does between these two is one undo step.
    void beginGesture(const SettingsRow&);
    void endGesture(const SettingsRow&);

    bool isEnabled(const SettingsRow&) const;

    const SettingsHooks hooks;

private:
    void applyChoice(SettingsRow::Id, int index);
    settings::EngineSettings engine() const;
    void editEngine(const std::function<void(settings::EngineSettings&)>&);
    lib::trim::AutoTrim autoTrim() const;
    void editAutoTrim(const std::function<void(lib::trim::AutoTrim&)>&);

    std::optional<ParamUndo> paramUndo;
};

} // namespace bt6::ui::shell
