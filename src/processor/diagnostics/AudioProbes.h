#pragma once

#include "processor/diagnostics/BlockTimer.h"
#include "processor/diagnostics/BlockTracer.h"
#include "processor/diagnostics/HitLog.h"
#include "processor/diagnostics/KitProbe.h"
#include "processor/diagnostics/OnsetProbe.h"

namespace bt6 {

/// What the audio thread notes for the log, which it may not write itself. `Diagnostics` reads them out.
struct AudioProbes {
    explicit AudioProbes(ProcessorContext& context)
        : timer(context.clock), tracer(context), hitLog(context), kit(context.clock)
    {}

    void noteHits(std::span<const engine::HitReport> hits) noexcept
    {
        tracer.noteHits(hits.size());
        hitLog.collect(hits);
    }

    diag::BlockTimer timer;
    diag::BlockTracer tracer;
    diag::HitLog hitLog;
    diag::PlaybackOnsetProbe onsets;
    diag::KitProbe kit;
};

} // namespace bt6
