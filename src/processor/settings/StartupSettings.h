#pragma once

#include "params/EngineSettings.h"
#include "processor/ProcessorContext.h"

/// What a new instance takes from the user's settings file. Message thread.
namespace bt6::settings {

/// Seeds the global parameters, the import's trim and the virtual MIDI port.
void applyUserSettings(ProcessorContext& context);

/// The ten global parameters that mirror the settings.
params::ParamValueList globalParamValues(const EngineSettings& settings);

/// The defaults for whatever the file lacks.
EngineSettings readEngineSettingsFile(const ui::UiSettings& file);

bool readVirtualMidiOutputSetting(const ui::UiSettings& file);
/// Keeps the MIDI page's choice in the settings file and switches the virtual MIDI port with it.
void writeVirtualMidiOutputSetting(ProcessorContext& context, bool on);

/// The automatic hi-hat's two settings as the engine takes them.
float clampAutoHatThreshold(float threshold) noexcept;
float chokeToSeconds(float choke) noexcept;
void applyAutoHat(engine::DrumEngine& engine, const EngineSettings& settings) noexcept;

} // namespace bt6::settings
