#pragma once

#include "ui/edit/settings/ArticulationSettings.h"
#include "ui/edit/settings/EngineFieldSettings.h"
#include "ui/edit/settings/PanelSettings.h"
#include "ui/edit/settings/StackSettings.h"

namespace bt6::ui::edit {

/// The side of the hit editor's model that edits how lanes sound, as opposed to where their hits are.
/// Message thread.
class LaneSettings : public PanelSettings, public StackSettings, public EngineFieldSettings, public ArticulationSettings {
public:
    explicit LaneSettings(EditViewModel& owner)
        : PanelSettings(owner), StackSettings(owner), EngineFieldSettings(owner), ArticulationSettings(owner)
    {}
};

} // namespace bt6::ui::edit
