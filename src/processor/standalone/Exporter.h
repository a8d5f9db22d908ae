#pragma once

#include "processor/export/FinalFile.h"
#include "processor/export/WorkingFile.h"
#include "processor/host/PrepareRequest.h"
#include "processor/standalone/FileSession.h"

namespace bt6 {

/// Takes the processor away from the audio device, plays the loaded file through it as fast as it goes, and writes
/// what would have been heard to a WAV file of the source's rate and channels. Under the state lock.
class Exporter {
public:
    /// The text says why it failed.
    using Callback = std::function<void(ExportOutcome, juce::String)>;

    Exporter(FileSession& shared, KitPath& kitPath, PrepareRequest& deviceCalls)
        : session(shared), kit(kitPath), deferredCalls(deviceCalls)
    {}

    /// `done` is called once, on the message thread: at once when the export cannot begin.
    void start(const juce::File& destination, Callback done);

private:
    struct Job {
        juce::File destination;
        standalone::ExportSpec spec;
        standalone::WorkingRenderSpec render;
        StandaloneFilePlayer::Status resume;
        JobHandle signals;
    };

    struct Ending {
        ExportOutcome outcome = ExportOutcome::Done;
        std::string text = {};
    };

    juce::String refusal(const juce::File& destination) const;
    void takeProcessor();
    void returnProcessor(const Job&, ExportOutcome);

    /// @name Worker thread (Brontal6 Standalone).
    /// @{
    Ending run(const Job&) noexcept;
    Ending renderAndWrite(const Job&);
    standalone::WorkingRenderResult renderTo(const juce::File& workingFile, const Job&);
    /// @}

    FileSession& session;
    ProcessorContext& context = session.context;
    KitPath& kit;
    PrepareRequest& deferredCalls;
};

} // namespace bt6
