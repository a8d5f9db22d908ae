#pragma once

#include "core/Clock.h"
#include "core/threads/Worker.h"
#include "models/separator/StemModel.h"
#include "models/stemworker/GpuUse.h"
#include "models/stemworker/InputHistory.h"
#include "models/stemworker/ThreadGovernor.h"

namespace bt6::kitsense {

/// The worker thread's work once a model is loaded: hops from the input ring, through the separator, into the stem
/// rings. It lives on that thread. The model's load is timed by `timeSource`.
class StreamLoop {
public:
    StreamLoop(const HopGeometry& hopGeometry, StemLink& sharedLink, StemModel& loadedModel, GpuUse& gpuUse,
               core::Worker& ownThread, const core::Clock& timeSource);

    /// Runs the model on silence until its memory and its threads are awake, then primes the stem rings.
    void warmUp();

    /// Until the thread is told to stop.
    void run();

private:
    void primeStemRings() noexcept;
    void resynchronise(int generation) noexcept;
    void replayHop();
    void takeHop(int generation);
    bool maySkipModel(bool silent) noexcept;
    int runModelTimed(bool silent);
    /// By the wall clock and by this thread's processor time, each over the hop's duration.
    void noteLoad(double load, double cpuLoad) noexcept;
    void clearSilence() noexcept;
    void writeModelOutput(int frames) noexcept;
    void writeSilence(int frames) noexcept;
    void idle();

    HopGeometry geometry;
    StemLink& link;
    StemModel& model;
    SeparatorStream& stream;
    GpuUse& gpu;
    core::Worker& thread;
    const core::Clock& clock;

    ThreadGovernor governor;
    InputHistory history;
    std::vector<float> hop; ///< Interleaved.
    const std::vector<float> silentHop;

    int replayedFramesInModel = 0; ///< Their stems were heard already, and are dropped when they come out.
    int silentUnits = 0;
    int keepAliveUnits = 0;
    int idlePolls = 0;
    bool inputSeen = false;
    bool gpuWasInUse = false;
    std::int64_t lastModelCallMicros = 0;
};

} // namespace bt6::kitsense
