#pragma once

#include "core/log/Trace.h"
#include "ui/edit/EditView.h"
#include "ui/widgets/overlay/OverlayHost.h"

namespace bt6::ui::shell {

/// The hit editor's RE-DETECT button: it asks first when edits would be lost.
class RedetectFlow {
public:
    RedetectFlow(edit::EditView&, OverlayHost&, UndoHost&);

    void request();

    /// Enables the button and words its tooltip.
    void refreshControl();

private:
    map::RedetectLoss loss() const;
    void confirm(const map::RedetectLoss&);
    void run();
    void trace(std::uint16_t code, const diag::TraceArgs&) const;

    edit::EditView& view;
    OverlayHost& overlays;
    UndoHost& undoHost;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::shell
