/*
 * Builds the state that one instance's units share, and joins the engine to the audio lock, the
 * event bus and the parameters before those units exist. The lookups below it turn parameter ids
 * into live values.
 */
#include "processor/ProcessorContext.h"

#include "core/Utf8.h"
#include "core/threads/ThreadCheck.h"
#include "params/host/ParameterLayout.h"

namespace bt6 {

// `inputModeValue` is bound through rawValue(), which reads `parameters`, so it must stay declared
// after that member.
ProcessorContext::ProcessorContext(juce::AudioProcessor& owner, Extensions given, const core::Clock& timeSource)
    : plugin(owner), clock(timeSource), host(HostFacts::detect(owner.wrapperType)), extensions(std::move(given)),
      notifier(owner), parameters(owner, nullptr, "BT6PARAMS", params::createParameterLayout()),
      inputModeValue(rawValue("input.mode"))
{
    engine.setAudioLockHook({[this] { audioLock().enter(); }, [this] { audioLock().exit(); }});
    engine.attachBus(eventBus.get(), eventBus->newInstanceId());
    auditionCache.enableRateCheck();
    compiler.bind([this](std::string_view id) { return &rawValue(id); },
                  engine::ParamCompiler::ValueChanges::Signalled);
}

const std::atomic<float>& ProcessorContext::rawValue(std::string_view id) const
{
    return *parameters.getRawParameterValue(core::utf8(id));
}

void ProcessorContext::postLocked(std::function<void()> call)
{
    BT6_ASSERT_NOT_AUDIO_THREAD();
    // `stateLock` is taken when the call runs, not when it is posted, so the poster does not wait
    // for it here.
    lifetime.post([this, call = std::move(call)] {
        const juce::ScopedLock lock(stateLock);
        call();
    });
}

float ProcessorContext::laneValue(int lane, std::string_view suffix) const
{
    return params::valueOr(parameters, params::laneParamId(lane, suffix), 0.0f);
}

} // namespace bt6
