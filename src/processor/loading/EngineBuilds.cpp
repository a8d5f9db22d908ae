/*
 * Builds sets for the session's rate and warms their detectors, on the calling thread or the load
 * thread, and refits instruments that have been waiting. A build without an instrument is passed
 * on as well, so callers must check for one.
 */
#include "processor/loading/EngineBuilds.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "sources/instrument/Instrument.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceRateNotReached = 320;

} // namespace

QubBuild buildForEngine(const ProcessorContext& context, const std::string& path)
{
    auto build = buildQub(path, sessionRate(context));
    if (build.instrument)
        context.engine.warmDetectorSnapshot(*build.instrument);
    return build;
}

void buildInBackground(ProcessorContext& context, std::string path, std::function<void(QubBuild)> finish)
{
    runOnLoadThread(
        context, [&context, path = std::move(path)] { return buildForEngine(context, path); },
        [&context, finish = std::move(finish)](QubBuild build) {
            // The rate can change while the job waits: a set built at 44100 is brought to 48000
            // before `finish` sees it.
            prepareBuildForSession(build, sessionRate(context));
            finish(std::move(build));
        });
}

bool refitInstrument(const ProcessorContext& context, engine::InstrumentPtr& instrument)
{
    // No instrument counts as success, as there is nothing to refit.
    if (!instrument)
        return true;
    const auto prepared = prepareInstrumentForSession(instrument, sessionRate(context));
    if (!prepared.instrument) {
        log::trace(traceRateNotReached, {prepared.outcome.errorDetail}, fs::fileName(originPath(*instrument)));
        return false;
    }
    // Replaced only after success, and warmed afterwards, because the prepared instrument may be a
    // different object.
    instrument = prepared.instrument;
    context.engine.warmDetectorSnapshot(*instrument);
    return true;
}

} // namespace bt6
