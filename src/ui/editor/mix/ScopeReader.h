#pragma once

#include "engine/DrumEngine.h"
#include "ui/mix/model/MixBackend.h"

namespace bt6::ui::editor {

/// Follows the rings that the audio thread writes for the console's displays, without a lock. When it has fallen a
/// whole ring behind, it skips to the oldest entry that is still there. The lanes feed their rings only while a
/// reader exists. One thread at a time.
class ScopeReader {
public:
    explicit ScopeReader(engine::DrumEngine& source);
    ~ScopeReader();
    ScopeReader(const ScopeReader&) = delete;
    ScopeReader& operator=(const ScopeReader&) = delete;

    void drainInto(mix::LaneScopeSink&);
    void skipToNow();

private:
    /// How many entries of each ring have been read.
    struct Cursors {
        std::uint64_t preEvents = 0, postEvents = 0, preSamples = 0, postSamples = 0;
    };

    engine::DrumEngine& engine;
    core::PerLane<Cursors> lanes;
    std::uint64_t master = 0;
};

} // namespace bt6::ui::editor
