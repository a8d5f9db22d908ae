#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// An instance's part in the process's telemetry: it starts the shared service (the first instance's facts win) and
/// tells it when the instance's teardown begins and ends. Message thread, or the host's thread that makes and
/// deletes instances.
class TelemetryLink {
public:
    /// In the standalone program this also starts the crash reports, once for the process.
    explicit TelemetryLink(const ProcessorContext& context);
    /// Ends the teardown that `teardownBegins` noted.
    ~TelemetryLink();

    /// The first step of the processor's destructor.
    void teardownBegins();

    /// The message thread answers the telemetry thread's ping; posted from any thread.
    static bool postMainThreadPing();

private:
    const ProcessorContext& context;
    bool teardownNoted = false;
};

} // namespace bt6
