#pragma once

#include "ara/render/AraRenderer.h"

namespace bt6::ara {

class AraDocumentController6;

/// Turns what the render path counted, and what the document noted, into lines of the diagnostic log: a line when a
/// group of counters changed, at most one a second for the busy groups.
///
/// Message thread. The counters are read without a lock, so a line may show a record half updated.
class AraDiagnostics {
public:
    struct Sources {
        std::int64_t instance = 0;
        const AraRenderer* renderer = nullptr;
        AraDocumentController6* document = nullptr;
        bool trackOwner = false;
    };

    /// Every poll of a bound instance, and once more as it goes.
    void drain(const Sources& sources, double nowMs);
    /// The offline waits for the analysis, when they changed.
    void traceOfflineWaits(const Sources& sources);

private:
    struct Group {
        std::uint64_t lastSum = 0;
        double lastMs = -1e12;
    };

    void traceDocumentNotes(const Sources& sources);

    std::uint32_t renderStampSeen = 0;
    Group continuity;
    std::uint64_t loopSum = 0;
    std::uint32_t offlineWaitsSeen = 0;
};

} // namespace bt6::ara
