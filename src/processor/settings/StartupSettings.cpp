/*
 * Reads the user's settings file into an `EngineSettings` and passes the result on to the global
 * parameters and the engine. Each read offers the struct's present value as its fallback, so a
 * missing key keeps the default, and `sanitized` has the last word on the whole. The automatic
 * hi-hat goes two ways: as plain parameter values, and converted to the engine's ranges. The
 * virtual MIDI switch has its own key and is read and written apart from the rest.
 */
#include "processor/settings/StartupSettings.h"

#include <algorithm>

namespace bt6::settings {

namespace {

constexpr std::string_view virtualMidiOutputKey = "virtualMidiOutput";
// Group indices run from 0 to this, which in the settings file are the letters A to D.
constexpr int lastDuckGroupOnOffer = 3;

// The match is exact and case-sensitive: an empty, unknown or capitalized text gives `Off`.
EngineSettings::SendMode parseSendMode(std::string_view text)
{
    return text == "send" ? EngineSettings::Send : text == "receive" ? EngineSettings::Receive : EngineSettings::Off;
}

} // namespace

// Choices and whole numbers travel as floats, since a parameter value is a float. The group is
// clamped here, so an index of 5 is seeded as 3.
params::ParamValueList globalParamValues(const EngineSettings& settings)
{
    return {{"global.handtiming", settings.handTimingMs},
            {"global.stealth.level", settings.stealthLevel},
            {"global.stealth.fade", settings.stealthFadeMs},
            {"global.autohh.threshold", settings.autoHhThreshold},
            {"global.autohh.choke", settings.autoHhChoke},
            {"global.resamplerquality", static_cast<float>(settings.resamplerQuality)},
            {"duck.mode", static_cast<float>(settings.duckMode)},
            {"duck.group", static_cast<float>(std::clamp(settings.duckGroup, 0, lastDuckGroupOnOffer))},
            {"duck.level", settings.duckLevelDb},
            {"bleed.mode", static_cast<float>(settings.bleedMode)}};
}

void applyUserSettings(ProcessorContext& context)
{
    const auto& file = context.userSettings;
    const auto settings = readEngineSettingsFile(file);
    params::applyParamValues(context.parameters, globalParamValues(settings));
    applyAutoHat(context.engine, settings);

    lib::trim::setAutoTrimSettings(file.autoTrim());
    // An absent port is simply passed over.
    if (const auto& port = context.extensions.midiPort)
        port->setEnabled(readVirtualMidiOutputSetting(file));
}

EngineSettings readEngineSettingsFile(const ui::UiSettings& file)
{
    EngineSettings settings;
    // `value` is both the fallback and the target, so it must hold its default before the call.
    const auto read = [&](std::string_view key, float& value) {
        value = static_cast<float>(file.getDoubleValue(key, value));
    };

    const auto group = file.getString("duck.group");
    // Only the first character counts: "C" gives 2, and an empty text gives 0. A lowercase "c"
    // gives 34, since the range is not checked on this line. The cast keeps bytes above 127 from
    // turning negative where `char` is signed.
    settings.duckGroup = group.empty() ? 0 : static_cast<unsigned char>(group.front()) - 'A';
    settings.duckMode = parseSendMode(file.getString("duck.mode"));
    settings.bleedMode = parseSendMode(file.getString("bleed.mode"));
    read("duck.depthDb", settings.duckLevelDb);
    read("trigger.handTimingMs", settings.handTimingMs);
    read("stealth.level", settings.stealthLevel);
    read("stealth.crossfadeMs", settings.stealthFadeMs);
    read("autohh.threshold", settings.autoHhThreshold);
    read("autohh.choke", settings.autoHhChoke);
    settings.resamplerQuality = file.getIntValue("audio.resamplerQuality", settings.resamplerQuality);
    return settings.sanitized();
}

bool readVirtualMidiOutputSetting(const ui::UiSettings& file)
{
    // The output is on until the file says otherwise.
    return file.getBoolValue(virtualMidiOutputKey, true);
}

void writeVirtualMidiOutputSetting(ProcessorContext& context, bool on)
{
    context.userSettings.setValue(virtualMidiOutputKey, on);
    // The switch holds for every instance that starts from now on, in this program or another.
    context.userSettings.saveNow();
    // The choice is already saved by now, so it is kept even when this instance has no port to
    // switch.
    if (const auto& port = context.extensions.midiPort)
        port->setEnabled(on);
}

// `fmax` passes over a NaN, which so becomes the lower bound.
float clampAutoHatThreshold(float threshold) noexcept
{
    return std::fmin(std::fmax(threshold, 0.01f), 0.99f);
}

// Maps 0 to 0.1 s, 0.5 to 1.6 s and 1 to 3.1 s. Input outside 0 to 1 is clamped, and a NaN becomes
// 0 and so gives the shortest time.
float chokeToSeconds(float choke) noexcept
{
    constexpr float shortestSeconds = 0.1f, rangeSeconds = 3.0f;
    return shortestSeconds + rangeSeconds * std::fmin(std::fmax(choke, 0.0f), 1.0f);
}

void applyAutoHat(engine::DrumEngine& engine, const EngineSettings& settings) noexcept
{
    engine.setAutoHatParams(clampAutoHatThreshold(settings.autoHhThreshold), chokeToSeconds(settings.autoHhChoke));
}

} // namespace bt6::settings
