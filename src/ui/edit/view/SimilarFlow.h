#pragma once

#include "core/threads/Lifetime.h"
#include "ui/edit/similar/SimilarScan.h"
#include "ui/edit/view/SimilarProgressBox.h"
#include "ui/edit/view/ViewContext.h"

namespace bt6::ui::edit {

/// "Keep similar" and "Remove similar": runs the scan a little on each tick behind a box that can cancel it, and ends
/// in one undo step or in a notice that says why not.
class SimilarFlow {
public:
    SimilarFlow(const ViewContext&, juce::Component& page);

    /// Does nothing while a scan runs.
    void begin(bool keep);
    void tick();

    void centreBox();

    /// Null while there is none.
    const juce::Component* shownBox() const noexcept { return box.get(); }

private:
    using Reason = logic::similarrefusal::Reason;

    void finish();
    void showNotice(Reason, const SimilarInfo& = {});
    SimilarProgressBox& openBox();
    void close();

    const ViewContext& context;
    juce::Component& page;
    std::unique_ptr<SimilarScan> scan;
    std::unique_ptr<SimilarProgressBox> box;
    bool keepSimilar = false;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::edit
