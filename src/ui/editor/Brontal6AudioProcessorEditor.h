#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/editor/ara/HostSeeking.h"
#include "ui/editor/drops/FileDrops.h"
#include "ui/editor/frame/LaneFollower.h"
#include "ui/editor/frame/ShellWiring.h"
#include "ui/editor/library/LibraryServices.h"
#include "ui/editor/standalone/StandaloneFiles.h"
#include "ui/editor/window/RenderStats.h"
#include "ui/editor/window/WindowSizer.h"
#include "ui/widgets/theme/B6LookAndFeel.h"

namespace bt6 {

/// The plug-in's window. It owns the shell and what ties each view to the processor, and keeps the order in which they
/// are built, polled and taken down; the work is theirs. Message thread.
class Brontal6AudioProcessorEditor final : public juce::AudioProcessorEditor,
                                           public juce::FileDragAndDropTarget,
                                           private juce::Timer {
public:
    explicit Brontal6AudioProcessorEditor(
        Brontal6AudioProcessor&,
        std::unique_ptr<ui::widgets::FileChoosers> = std::make_unique<ui::widgets::NativeFileChoosers>());
    ~Brontal6AudioProcessorEditor() override;

    ui::editor::EditorContext& context() noexcept { return shared; }
    ui::editor::LibraryServices& libraryServices() noexcept { return *library; }
    ui::shell::HostRoomTarget& hostRoom() noexcept { return sizer; }

    /// Polls the processor. JUCE runs it every 250 ms.
    void timerCallback() override;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics& g) override { renderStats.paintEnded(g); }
    void resized() override;

    bool isInterestedInFileDrag(const juce::StringArray& paths) override { return drops.isInterestedIn(paths); }
    void fileDragEnter(const juce::StringArray& paths, int x, int y) override { fileDragMove(paths, x, y); }
    void fileDragMove(const juce::StringArray& paths, int x, int y) override { drops.dragMoved(paths, inShell(x, y)); }
    void fileDragExit(const juce::StringArray&) override { drops.dragEnded(); }
    void filesDropped(const juce::StringArray& paths, int x, int y) override { drops.drop(paths, inShell(x, y)); }

private:
    juce::Point<int> inShell(int x, int y) const { return shell.getLocalPoint(this, juce::Point(x, y)); }
    void applyPreferences();
    void wireViews();
    void wireInputMode();
    bool isEditGestureInProgress() const;
    /// The title bar of a host's room names the host's track.
    void showRoomTrackName();
    /// Each lane whose set a restored session could not load says so, once; also when the window opens later.
    void tellOfSetsNotRestored();

    ui::shell::ViewState settings;
    ui::widgets::B6LookAndFeel lookAndFeel;
    const std::unique_ptr<ui::widgets::FileChoosers> choosers;
    std::vector<std::unique_ptr<ui::editor::ViewWiring>> views;
    ui::shell::ShellEditor shell;

    ui::editor::EditorContext shared;
    ui::editor::WindowSizer sizer{*this, shell};
    ui::editor::RenderStats renderStats{shared.processor, shell};
    ui::editor::ShellWiring shellWiring{shared};
    ui::editor::LaneFollower laneFollower{shared.processor, shell.laneSelection};
    ui::editor::FileDrops drops{shared};
    ui::editor::StandaloneFiles standaloneFiles{shared};
    ui::editor::HostSeeking hostSeeking{shared};
    std::unique_ptr<ui::editor::LibraryServices> library;

    std::uint32_t seenRestoreCount = 0;
    std::string roomTrackName;
    int seenStateRefusals = 0; ///< shown already; one from before the window opened is shown when it does
};

} // namespace bt6
