#pragma once

#include "processor/ProcessorContext.h"
#include "processor/loading/QubBuild.h"

/// Sets built for the engine: at the session's rate and with their detector learnt, on the load thread or on the
/// calling one. The load thread itself is the processor's pool (`ProcessorContext::loadPool`).
///
/// A build learns its detector where it is made, off the message thread. Back on the message thread it is brought to
/// the rate that the session has by then (`prepareBuildForSession`), before the track's hits are aligned with it; the
/// install checks both again (see `LaneInstaller::handOverQub`).
namespace bt6 {

inline int sessionRate(const ProcessorContext& context) noexcept
{
    return static_cast<int>(context.sampleRate);
}

/// Runs `work` on the load thread, behind the jobs that are waiting there, and gives its result to `finish` on the
/// message thread, under the state lock. When the processor goes, whichever has not run yet never does.
template <typename Work, typename Finish>
void runOnLoadThread(ProcessorContext& context, Work work, Finish finish)
{
    context.loadPool.addJob([&context, work = std::move(work), finish = std::move(finish)]() mutable {
        context.postLocked([finish = std::move(finish), result = work()]() mutable { finish(std::move(result)); });
    });
}

/// Builds a set at the session's rate and has it learn its detector, so that the engine can take it in an instant.
/// Not the audio thread.
QubBuild buildForEngine(const ProcessorContext& context, const std::string& path);

/// `buildForEngine` on the load thread. The build that `finish` gets has the rate that the session has by then.
void buildInBackground(ProcessorContext& context, std::string path, std::function<void(QubBuild)> finish);

/// Brings an instrument that has waited outside the engine to the session's rate. False leaves it as it was, with a
/// line in the log.
bool refitInstrument(const ProcessorContext& context, engine::InstrumentPtr& instrument);

} // namespace bt6
