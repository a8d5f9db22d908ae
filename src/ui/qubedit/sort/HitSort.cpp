/*
 * Measures samples on a worker thread and, when the user asked for it, sorts the hits afterwards.
 * One shared work object carries the job, its progress and the cancel and done flags between the
 * threads. startHitAnalysis fills it and starts the worker; pollHitAnalysis has to be called
 * repeatedly, as it alone notices the end, clears the run and hands the result to finish. A quiet
 * run ends with the refreshed index, an interactive one also shows a progress box and goes on to
 * sort.
 */
#include "ui/qubedit/sort/HitSort.h"

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/text/UserMessages.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::qubedit {
namespace {

constexpr const char* sortTitle = "Auto Sort";

} // namespace

HitSortProgress::HitSortProgress()
{
    setNameAndTitle(*this, "Analyzing sample dynamics");
    addAndMakeVisible(bar);
    addAndMakeVisible(cancel);
    setSize(boxWidth, boxHeight);
}

void HitSortProgress::resized()
{
    bar.setBounds(20, 52, getWidth() - 40, 20);
    cancel.setBounds((getWidth() - 90) / 2, 88, 90, 30);
}

void HitSortProgress::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::raised, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont({16.0f, 700, 1.0f}));
    g.drawText("Analyzing sample dynamics", juce::Rectangle<int>(16, 16, std::max(getWidth() - 32, 0), 28),
               juce::Justification::centred, true);
}

HitSort::HitSort(logic::QubEditViewModel& model, juce::Component& owner, Hooks given)
    : view(model), host(owner), hooks(std::move(given))
{}

// The order matters: the timer stops first, and the cancel flag is set before the worker is
// stopped so that a running job can end early.
HitSort::~HitSort()
{
    stopTimer();
    if (work)
        work->cancel.store(true);
    worker.stop();
}

// Just one run exists at a time. An interactive request during a quiet run takes that run over
// instead of starting another; a run already cancelled is not revived.
void HitSort::startHitAnalysis(bool interactive, bool alt)
{
    if (!view.model.loaded)
        return;
    if (work) {
        if (interactive && !work->cancel.load()) {
            work->interactive = true;
            work->alt = alt;
            showHitSortProgress();
        }
        return;
    }
    // Remembered so that pollHitAnalysis can tell when the set or its structure has changed since.
    startedStructure = static_cast<std::int64_t>(view.model.structureGeneration);
    startedOpen = static_cast<std::int64_t>(view.openGeneration);
    logic::AnalysisJob job = view.prepareAnalysis();
    // Nothing left to measure, so the sort can happen at once. An interactive run also comes back
    // through here from finish.
    if (job.items.empty()) {
        if (interactive)
            view.model.applyAutoSort(alt);
        view.model.refreshIndex();
        if (hooks.refresh)
            hooks.refresh();
        return;
    }
    work = std::make_shared<HitSortWork>();
    work->job = std::move(job);
    work->interactive = interactive;
    work->alt = alt;
    if (interactive)
        showHitSortProgress();
    // The thread holds its own reference to the work and doesn't touch this object.
    worker.start("bt6 auto sort", [running = work] {
        try {
            running->job.run([running] { return running->cancel.load(); },
                             [running](std::size_t done, std::size_t) { running->progress.exchange(done); });
        } catch (...) {
            running->error = "analysis threw";
        }
        // Set last: once the poll sees it, the job and the error text are complete.
        running->done.store(true);
    });
}

void HitSort::showHitSortProgress()
{
    if (progress)
        return;
    progress = std::make_unique<HitSortProgress>();
    progress->cancelButton().onClick = [this] { cancelRun(); };
    host.addAndMakeVisible(*progress);
    placeProgress();
    progress->toFront(false);
}

void HitSort::placeProgress()
{
    if (progress)
        progress->setCentrePosition(host.getWidth() / 2, host.getHeight() / 2);
}

// Just asks the job to stop. The work and the box stay until the poll sees the thread finish, so
// the button is disabled meanwhile.
void HitSort::cancelRun()
{
    if (work) {
        work->cancel.exchange(true);
        work->interactive = false;
    }
    if (progress) {
        progress->cancelButton().setEnabled(false);
        progress->cancelButton().setCaption("Canceling");
    }
}

void HitSort::pollHitAnalysis()
{
    // When idle, a change of set or structure since the last start begins a quiet run.
    if (!work) {
        if (static_cast<std::int64_t>(view.model.structureGeneration) != startedStructure ||
            static_cast<std::int64_t>(view.openGeneration) != startedOpen)
            startHitAnalysis(false, false);
        return;
    }
    // Keeps the work alive for finish after the member is reset.
    const std::shared_ptr<HitSortWork> current = work;
    if (progress && !current->job.items.empty())
        progress->setProgress(static_cast<double>(current->progress.load()) /
                              static_cast<double>(current->job.items.size()));
    if (!current->done.load())
        return;
    worker.stop();
    // Must be cleared before finish, which may call startHitAnalysis, and that returns early while
    // a run exists.
    work.reset();
    if (progress) {
        host.removeChildComponent(progress.get());
        progress.reset();
    }
    finish(current);
}

void HitSort::finish(const std::shared_ptr<HitSortWork>& finished)
{
    // The results of a cancelled run are dropped, even if it got to the end.
    if (finished->cancel.load())
        return;
    if (finished->job.generation != view.openGeneration) {
        // Another set was opened meanwhile: measure that one on the next poll.
        startedStructure = -1;
        return;
    }
    view.applyAnalysis(finished->job);
    view.model.refreshIndex();
    if (hooks.refresh)
        hooks.refresh();
    if (!finished->interactive)
        return;
    const auto failed =
        static_cast<std::uint64_t>(std::count_if(finished->job.items.begin(), finished->job.items.end(),
                                                 [](const logic::AnalysisItem& item) { return !item.error.empty(); }));
    // Any failure ends an interactive run with a message and without sorting.
    if (failed > 0 || !finished->error.empty()) {
        if (hooks.tell)
            hooks.tell(sortTitle, usermsg::analysisFailedMessage(failed));
        return;
    }
    // Second pass: with the measurements applied, it sorts if prepareAnalysis finds nothing more
    // to measure.
    startHitAnalysis(true, finished->alt);
}

} // namespace bt6::ui::qubedit
