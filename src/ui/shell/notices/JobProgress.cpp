#include "ui/shell/notices/JobProgress.h"

#include <algorithm>

namespace bt6::ui::shell::logic {
namespace {

using Job = ProgressInputs::Job;
using JobClass = ProgressLine::JobClass;

/// An export that ends sooner does not flash the box.
constexpr int quietExportMs = 250;

std::string_view titleOf(Job job)
{
    switch (job) {
    case Job::None: break;
    case Job::Reading: return "Reading";
    case Job::Processing: return "Processing";
    case Job::Analyzing: return "Analyzing";
    case Job::Exporting: return "Exporting";
    case Job::Writing: return "Writing";
    }
    return {};
}

ProgressLine visibleLine(JobClass jobClass, std::string_view title, double progress, bool cancellable)
{
    // Written so that a NaN, as from a job of no length, counts as no progress.
    const double fraction = progress > 0.0 ? std::min(progress, 1.0) : 0.0;
    return {true, jobClass, title, fraction, static_cast<int>(fraction * 100.0 + 0.5), cancellable};
}

} // namespace

ProgressLine describeJobProgress(const ProgressInputs& in)
{
    if (in.job == Job::None)
        return in.aligning && !in.hideAlignment
                   ? visibleLine(JobClass::Alignment, "Processing alignment", in.alignFraction, false)
                   : ProgressLine();

    const bool exporting = in.job == Job::Exporting || in.job == Job::Writing;
    if (!in.standalone || (exporting && in.elapsedMs < quietExportMs))
        return {};
    return visibleLine(exporting ? JobClass::Exporting : JobClass::Loading, in.canceling ? "Canceling" : titleOf(in.job),
                       in.fraction, !in.canceling);
}

} // namespace bt6::ui::shell::logic
