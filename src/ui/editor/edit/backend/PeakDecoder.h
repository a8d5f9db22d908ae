#pragma once

#include "core/threads/Lifetime.h"
#include "core/threads/Worker.h"
#include "engine/DrumEngine.h"
#include "sources/readers/ReadFrames.h"
#include "ui/editor/edit/backend/PeakCache.h"

#include <deque>
#include <set>

namespace bt6::ui::editor {

/// The largest magnitude over the channels of each frame, and of each block of frames.
edit::ReplacementPeaks makeReplacementPeaks(const stream::Channels& channels, int sampleRate);

/// Serves the outlines of the lanes' samples, which it decodes on a thread that the first request starts.
/// Message thread.
class PeakDecoder {
public:
    /// `onDecoded` is called once for each batch of outlines that has become available.
    PeakDecoder(const engine::DrumEngine& drumEngine, std::function<void()> onDecoded)
        : engine(drumEngine), notify(std::move(onDecoded))
    {}

    /// Of the first three seconds of a sample, numbered from 1. Null until it is decoded; it never waits.
    PeakCache::Peaks samplePeaks(int lane, int sample);

private:
    struct Request {
        PeakCache::Key key;
        std::shared_ptr<stream::TailReader> source;
        int sampleCount = 0;
        int sampleRate = 0;
    };

    struct Result {
        PeakCache::Key key;
        PeakCache::Peaks peaks;
    };

    void followInstruments();
    void collect();
    void enqueue(Request request);

    // On the worker.
    std::optional<Request> takeRequest();
    void decode(const Request& request);

    const engine::DrumEngine& engine;
    const std::function<void()> notify;
    core::PerLane<std::uint64_t> instrumentIds{};
    PeakCache cache;
    std::set<PeakCache::Key> pending;

    std::mutex mutex; ///< for the next two
    std::deque<Request> requests;
    std::vector<Result> results;

    core::Lifetime lifetime;
    core::Worker worker;
};

} // namespace bt6::ui::editor
