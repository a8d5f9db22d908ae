#pragma once

#include "core/Clock.h"
#include "core/Utf8.h"
#include "core/log/Trace.h"
#include "ui/edit/EditViewHooks.h"
#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit {

/// What the parts of the hit editor have in common. It outlives them.
struct ViewContext {
    EditViewModel& model;
    const EditViewHooks& hooks;
    const core::Clock& clock;

    EditBackend& backend() const { return model.backend(); }
    bool isKit() const { return model.mode() == ViewMode::Kit; }
    bool isLive() const { return model.mode() == ViewMode::Live; }

    /// At least 1.
    int sampleRate() const { return backend().sampleRate() > 0 ? backend().sampleRate() : 44100; }

    void trace(std::uint16_t code, const diag::TraceArgs& args = {}, std::string_view note = {}) const
    {
        if (hooks.diagnostics != nullptr)
            hooks.diagnostics->log(core::utf8(core::formatTraceLine(code, args, note)));
    }
};

} // namespace bt6::ui::edit
