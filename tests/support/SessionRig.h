#pragma once

#include "map/MapSession.h"
#include "map/analysis/AnalyzeLane.h"
#include "support/EngineRig.h"

#include <deque>

namespace bt6::test {

/// A map session on a real engine, driven as a processor would drive it. Background jobs wait until they are run.
class SessionRig : public EngineRig {
public:
    enum class Source { Playback, File };

    explicit SessionRig(Source source = Source::Playback, int sampleRate = 44100, int framesPerBlock = 256)
        : EngineRig(sampleRate, framesPerBlock)
    {
        transport.playing = false;
        session.hooks.analysisRunner = [this](auto job) { jobs.push_back(std::move(job)); };
        session.hooks.jobHook = [this](auto message) { messages.push_back(std::move(message)); };
        session.store.traceSink = [this](const std::string& line) { traces.push_back(line); };
        session.prepare(source == Source::File);
    }

    /// Runs the jobs and delivers their messages until none is left. False when there is no end to them.
    bool runJobs()
    {
        for (int round = 0; round < 100 && !(jobs.empty() && messages.empty()); ++round) {
            runAll(jobs);
            runAll(messages);
        }
        return jobs.empty();
    }

    static void runAll(std::deque<std::function<void()>>& queue)
    {
        for (const auto& call : std::exchange(queue, {}))
            call();
    }

    /// Plays a signal from the top, with the session's timer running, and leaves the host playing.
    Signal start(std::span<const float> track)
    {
        transport = {.playing = true, .positionValid = true};
        return render(track, [this](std::int64_t frame) { tickAt(frame); });
    }

    void tickAt(std::int64_t frame)
    {
        if (frame % (6 * blockSize) == 0)
            session.tick();
    }

    void stop()
    {
        transport.playing = false;
        renderBlock(Signal(static_cast<std::size_t>(blockSize)));
        session.tick();
        runJobs();
    }

    Signal play(std::span<const float> track)
    {
        auto output = start(track);
        stop();
        return output;
    }

    /// Fills the lane from an analysis of the whole track, as a file job does. Does not rebuild.
    void analyse(std::span<const float> track)
    {
        map::AnalysisInput input;
        input.detect = engine->preparedSpec().detectorConfig().laneTrackerSettings(lane);
        input.detect.levelCheck = input.detect.levelCheckLate = dsp::runsLevelTests(input.detect.drum);
        input.detect.retriggerMs = store.trackMap.minGapMs;
        input.keepSoftTriggers = true;
        map::BufferPcmSource source(track);
        const auto results = map::analyzeLaneSource(source, lane, input, &store.captureRing);

        session.setTimelineLength(std::ssize(track));
        map::mergeLaneFeatures(store.trackFeatures, lane, results);
        setHits(results.hits);
        store.trackMap.dropHitsUnderFloor(lane); // as the analysis's commit does
    }

    /// Makes these the analysed hits of the lane. Does not rebuild.
    void setHits(std::span<const map::Hit> newHits)
    {
        store.trackMap.replaceHitsInRange(lane, newHits, 1, map::wholeTimeline);
        store.trackCoverage.markQueued(lane, map::wholeTimeline);
        store.trackCoverage.markAnalysed(lane, map::wholeTimeline, 1);
    }

    std::span<const map::Hit> hits() const { return store.map(store.playingKind()).hitsIn(lane); }
    std::vector<map::PlanTrigger> triggers() const { return engine->currentMapSnapshot()->lanes[lane]; }

    bool traced(std::string_view start) const
    {
        return std::ranges::any_of(traces, [&](const std::string& line) { return line.starts_with(start); });
    }

    std::deque<std::function<void()>> jobs, messages;
    std::vector<std::string> traces;
    const std::unique_ptr<map::MapSession> owner = std::make_unique<map::MapSession>(*engine);
    map::MapSession& session = *owner;
    map::MapStore& store = session.store;
};

} // namespace bt6::test
