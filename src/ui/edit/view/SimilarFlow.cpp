/*
 * Runs a similar-hit scan in slices on the tick and shows its progress, or a notice, in a box on
 * the page. A scan that runs to its end is handed to the model or turned into a refusal notice.
 * While a scan exists there is also a box, which the tick relies on; a box without a scan is a
 * notice or a cancelled run about to close.
 */
#include "ui/edit/view/SimilarFlow.h"

namespace bt6::ui::edit {
namespace {

constexpr double budgetPerTickMs = 12.0;

struct Notice {
    const char *title = "", *body = "";
};

Notice noticeFor(logic::similarrefusal::Reason reason) noexcept
{
    using enum logic::similarrefusal::Reason;
    switch (reason) {
    case NoSelection: return {"Select a hit first", "Click the hit to compare, then try again."};
    case HitNotPlaying: return {"This hit is removed", "Select a hit that plays, then try again."};
    case NotHeardYet: return {"Brontal hasn't heard this hit yet", "Play past it once, then try again."};
    case HitsChanged: return {"The hits changed", "Nothing was changed. Try again."};
    case None: break;
    }
    return {};
}

} // namespace

SimilarFlow::SimilarFlow(const ViewContext& viewContext, juce::Component& owner) : context(viewContext), page(owner) {}

void SimilarFlow::begin(bool keep)
{
    if (scan != nullptr)
        return;

    keepSimilar = keep;
    const auto hit = context.model.selection();
    if (!hit)
        return showNotice(Reason::NoSelection);

    // The scan stays local until it has started, so a failed start leaves no scan behind for the
    // tick to run.
    auto newScan = std::make_unique<SimilarScan>();
    if (!newScan->start(context.model, *hit))
        return showNotice(Reason::HitNotPlaying);

    const std::string laneName(core::laneNames[static_cast<std::size_t>(hit->lane)]);
    openBox().setTexts(keep ? "Keeping similar" : "Removing similar",
                       core::utf8(laneName + " — " + std::to_string(newScan->candidateCount()) + " hits"));
    scan = std::move(newScan);
}

void SimilarFlow::tick()
{
    if (scan == nullptr)
        return;

    const double deadlineMs = core::monotonicMillis() + budgetPerTickMs;
    // The deadline is checked after each step, so even a slow step makes progress on every tick. A
    // tick that begins at 1000 ms stops after the first step that ends at 1012 ms or later.
    while (scan->step(context.model))
        if (core::monotonicMillis() >= deadlineMs)
            return box->setProgress(scan->progress());
    finish();
}

void SimilarFlow::centreBox()
{
    if (box != nullptr)
        box->setCentrePosition(page.getLocalBounds().getCentre());
}

void SimilarFlow::finish()
{
    SimilarInfo info;
    // The results and the refusal are taken out first, because close() destroys the scan.
    const auto similar = scan->finish(&info);
    const auto refusal = scan->refusal();
    close();
    if (refusal != Reason::None)
        showNotice(refusal, info);
    else
        context.model.applySimilar(keepSimilar, similar, info);
}

void SimilarFlow::showNotice(Reason reason, const SimilarInfo& info)
{
    context.model.recordSimilarRefusal(keepSimilar, reason, info);
    const auto [title, body] = noticeFor(reason);
    // The OK button runs the same onCancel as Cancel, which is how a notice gets closed.
    openBox().showNotice(title, body, "OK");
}

SimilarProgressBox& SimilarFlow::openBox()
{
    // Replaces a box that is still open, such as an earlier notice.
    box = std::make_unique<SimilarProgressBox>();
    box->onCancel = [this] {
        // The scan stops at once, but the box is still inside its button's handler.
        scan.reset();
        // If another box has replaced this one before the posted call runs, the pointer is null
        // and the new box stays open.
        lifetime.post([this, cancelled = juce::Component::SafePointer(box.get())] {
            if (cancelled != nullptr)
                close();
        });
    };
    page.addAndMakeVisible(*box);
    centreBox();
    page.repaint();
    return *box;
}

void SimilarFlow::close()
{
    scan.reset();
    box.reset();
    page.repaint();
}

} // namespace bt6::ui::edit
