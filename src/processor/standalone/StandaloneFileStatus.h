#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace bt6 {

enum class JobStage : std::uint8_t { Idle, Reading, Separating, Analysing, Exporting, Writing };

/// Why the loaded file could not be split into a kit. The numbers appear in the log.
enum class KitProblem : std::uint8_t {
    None,
    NotStandalone,
    NoAudio,
    NoWorker,
    WorkerFailed,
    WorkerNotReady,
    TooLong,
    StoppedPartWay,
    OutOfMemory,
};

struct KitReport {
    KitProblem problem = KitProblem::None;
    juce::String detail = {};
    int serial = 0; ///< grows with every report, so that each is shown once
};

enum class ExportOutcome { Done, Cancelled, Failed };

/// What the program has to tell of the session that it took up at its start.
struct SessionNotice {
    juce::String title;
    juce::String body;
    int serial = 0; ///< grows with every notice, so that each is shown once
};

/// What the standalone program's controls show.
struct StandaloneFileStatus {
    bool filePresent = false;
    bool exportReady = false;
    bool busy = false; ///< a file is being read or analysed
    bool exporting = false;
    bool playing = false;

    JobStage state = JobStage::Idle;
    double progress = 0.0; ///< of the stage, 0..1
    juce::String busyLabel;
    int elapsedMs = 0;
    bool stopping = false;

    juce::String fileName;
    bool rateMismatch = false; ///< the session's rate has changed since the file was loaded
    bool kitResultPresent = false;
    juce::String fileNotice; ///< about the loaded file, shown once for each `fileSerial`
    int fileSerial = 0;      ///< grows with every file that is loaded
    KitReport kitReport;
    SessionNotice sessionNotice;
};

} // namespace bt6
