#pragma once

#include "core/threads/Worker.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/widgets/buttons/B6Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace bt6::ui::qubedit {

/// One run of the sort's measurements, shared by the editor and the worker. The worker writes the items' results,
/// `progress`, `error` and, last, `done`; the editor reads the results only after it has seen `done`.
struct HitSortWork {
    logic::AnalysisJob job;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> progress{0};
    std::string error;
    bool interactive = false; ///< the user asked: show progress and sort when done
    bool alt = false;         ///< handed to the model's sort
};

/// The box that shows the measuring of an interactive sort. Message thread.
class HitSortProgress : public juce::Component {
public:
    static constexpr int boxWidth = 380;
    static constexpr int boxHeight = 132;

    HitSortProgress();

    void setProgress(double fraction) { value = fraction; }
    widgets::B6Button& cancelButton() { return cancel; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    double value = 0.0;
    juce::ProgressBar bar{value};
    widgets::B6Button cancel{"Cancel"};
};

/// Keeps the analysis of the open set current in the background and, when the user asks, finishes it and sorts the
/// samples into the bands that their attack calls for. One worker measures at a time; the editor polls it every
/// 100 ms and never waits for it but to join a run that has ended. Message thread, apart from the worker.
class HitSort : private juce::Timer {
public:
    struct Hooks {
        std::function<void()> refresh; ///< the editor's refresh after an edit
        std::function<void(const std::string& title, const std::string& text)> tell;
    };

    static constexpr int pollMs = 100;

    /// The progress box goes on `host`.
    HitSort(logic::QubEditViewModel& view, juce::Component& host, Hooks hooks);
    /// Cancels a running measurement and waits for its current item.
    ~HitSort() override;

    /// Polls every 100 ms from now on.
    void startPolling() { startTimer(pollMs); }

    /// AUTO-SORT when interactive: turns a background run into the user's, sorts at once when there is nothing to
    /// measure, else measures first. Otherwise starts a background run when something needs measuring.
    void startHitAnalysis(bool interactive, bool alt);
    void showHitSortProgress();
    void pollHitAnalysis();
    /// The progress box's Cancel: the run stops before its next item and applies nothing.
    void cancelRun();
    /// Keeps the progress box at the centre of the host.
    void placeProgress();

    bool running() const { return work != nullptr; }
    HitSortProgress* progressBox() const { return progress.get(); }
    /// Waits until a running worker has finished. For teardown, and for tests that step the polls.
    void waitForWorker() { worker.stop(); }

private:
    void timerCallback() override { pollHitAnalysis(); }
    void finish(const std::shared_ptr<HitSortWork>& finished);

    logic::QubEditViewModel& view;
    juce::Component& host;
    Hooks hooks;
    std::shared_ptr<HitSortWork> work;
    std::unique_ptr<HitSortProgress> progress;
    std::int64_t startedStructure = -1;
    std::int64_t startedOpen = -1;
    core::Worker worker; ///< last, so that it stops first
};

} // namespace bt6::ui::qubedit
