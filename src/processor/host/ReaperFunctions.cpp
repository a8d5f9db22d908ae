/*
 * Looks up REAPER's functions by name when the wrapper hands over the host's application object,
 * and keeps them as atomic pointers for later calls. Without them the queries return nothing or an
 * empty string.
 */
#include "processor/host/ReaperFunctions.h"

#include "processor/host/HostRunLoopHold.h"

#include <pluginterfaces/base/funknown.h>

namespace bt6 {

namespace {

constexpr int playingBit = 1;

const Steinberg::TUID reaperHostApplicationIid = INLINE_UID(0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);

} // namespace

void ReaperFunctions::takeFrom(Steinberg::FUnknown* hostApplication)
{
    void* found = nullptr;
    if (hostApplication == nullptr ||
        hostApplication->queryInterface(reaperHostApplicationIid, &found) != Steinberg::kResultOk || found == nullptr)
        return;

    auto* const reaper = static_cast<ReaperHostApplication*>(found);
    const auto state = reinterpret_cast<PlayState>(reaper->getReaperApi("GetPlayStateEx"));
    const auto position = reinterpret_cast<PlayPosition>(reaper->getReaperApi("GetPlayPositionEx"));
    // Stored only as a pair, since `heardSeconds` needs both. The version is looked up apart and
    // may be there without them.
    if (state != nullptr && position != nullptr) {
        playState = state;
        playPosition = position;
    }
    if (const auto named = reinterpret_cast<AppVersion>(reaper->getReaperApi("GetAppVersion")))
        version = named;
    // Gives back the reference that the query added; the function pointers are kept.
    reaper->release();
}

std::optional<double> ReaperFunctions::heardSeconds() const
{
    const auto state = playState.load();
    const auto position = playPosition.load();
    // Only the lowest bit counts: a state of 5 passes, a state of 2 does not.
    if (state == nullptr || position == nullptr || (state(nullptr) & playingBit) == 0)
        return std::nullopt;
    return position(nullptr);
}

juce::String ReaperFunctions::appVersion() const
{
    const auto named = version.load();
    const char* text = named != nullptr ? named() : nullptr;
    return text != nullptr ? juce::String::fromUTF8(text) : juce::String();
}

void ReaperVst3Extensions::setIHostApplication(Steinberg::FUnknown* hostApplication)
{
    // Each call makes its own query, so the run loop is held even when the object offers no REAPER
    // functions.
    functions.takeFrom(hostApplication);
    processRunLoopHold().take(hostApplication);
}

} // namespace bt6
