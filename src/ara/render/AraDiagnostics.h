#pragma once

#include "ara/render/AraRenderer.h"

namespace bt6::ara {

class AraDocumentController6;
struct WarmUpCounters;

/// Turns what the render path counted, and what the document noted, into lines of the diagnostic log: a line when a
/// group of counters changed, at most one a second for the busy groups.
///
/// Message thread. The counters are read without a lock, so a line may show a record half updated.
class AraDiagnostics {
public:
    struct Sources {
        std::int64_t instance = 0;
        const AraRenderer* renderer = nullptr;
        const WarmUpCounters* warmUps = nullptr;
        AraDocumentController6* document = nullptr;
        bool trackOwner = false;
        /// Ranges of the region plan that the engine has, -1 for none.
        std::int64_t regionPlanRanges = -1;
        /// The longest audio block of the instance, in milliseconds.
        float longestBlockMs = 0.0f;
        /// The largest magnitude that the engine put out over the host's track.
        float largestSample = 0.0f;
        /// How the last block left kit mode's stem pipeline, and two of its flags.
        std::int32_t stemState = 0;
        bool stemsSettled = false;
        bool stemsMissing = false;
        /// The engine plays the kit map.
        bool kitMapReady = false;
        /// Set while the render compares the live input with the host's audio.
        LiveAlignment* alignment = nullptr;
        double sampleRate = 0.0;
    };

    /// How the live input compares with the host's audio, judged every two seconds of compared samples.
    enum class RenderClass : std::int32_t {
        Unknown = 0,
        Matching = 1,    ///< the host passes its own audio through, in time
        Mismatching = 2, ///< the input mostly differs from the document's audio
    };

    /// Every poll of a bound instance, and once more as it goes.
    void drain(const Sources& sources, double nowMs);
    /// The offline waits for the analysis, when they changed.
    void traceOfflineWaits(const Sources& sources);
    /// Region playback only, while the host plays: in its first four seconds, at most once a second, what the
    /// playback met and the host's last timed reads.
    void traceRegionStartup(const Sources& sources, double nowMs);

    RenderClass renderClass() const noexcept { return judged; }
    bool renderClassIsTwo() const noexcept { return judged == RenderClass::Mismatching; }

private:
    struct Group {
        std::uint64_t lastSum = 0;
        double lastMs = -1e12;
    };

    void traceDocumentNotes(const Sources& sources);
    void traceAlignment(const Sources& sources, double nowMs);
    void judgeRenderClass(const Sources& sources);
    void traceJournal(const Sources& sources);

    /// The compared and matching counts at the last judgement.
    struct Checkpoint {
        std::uint64_t compared = 0;
        std::uint64_t matched = 0;
        std::uint64_t mismatched = 0;
    };

    std::uint32_t renderStampSeen = 0;
    Group continuity;
    Group warming;
    std::uint64_t loopSum = 0;
    std::uint32_t offlineWaitsSeen = 0;
    RenderClass judged = RenderClass::Unknown;
    Checkpoint checkpoint;
    std::uint32_t journalRead = 0;
    std::int64_t startupSamplesReported = 0;
    double startupReportMs = 0.0;
};

} // namespace bt6::ara
