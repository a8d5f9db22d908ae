#pragma once

#include "processor/standalone/StandaloneFileStatus.h"
#include "ui/editor/standalone/ProgressDisplay.h"

namespace bt6::ui::editor {

/// The standalone program's file controls: their dialogs, and the notices that follow. A plug-in has only the progress.
class StandaloneFiles {
public:
    explicit StandaloneFiles(EditorContext&);

    /// Every tick, and after whatever starts or ends a job.
    void syncFileChrome();

private:
    void chooseStandaloneAudioFile();
    void load(const juce::File&);
    void chooseStandaloneExportFile();
    void confirmExport(const juce::File& chosen);
    void startExport(const juce::File& target);
    void exportEnded(const juce::File& target, ExportOutcome, const juce::String& text);
    juce::File rememberedFolder(std::string_view key) const;
    bool isAudioDeviceRunning() const;

    EditorContext& editor;
    StandaloneWorkflow& workflow = editor.processor.standalone();
    const bool isStandalone = editor.processor.context().host.isStandalone();
    ProgressDisplay progress{editor};

    bool exportCancelRequested = false;
    int seenKitSerial = 0;
    int seenFileSerial = 0;
    int seenSessionSerial = 0;
};

} // namespace bt6::ui::editor
