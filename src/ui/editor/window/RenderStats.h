#pragma once

#include "processor/Brontal6AudioProcessor.h"
#include "ui/edit/view/MessageLoad.h"
#include "ui/shell/ShellEditor.h"

namespace bt6::ui::editor {

/// Times the editor's painting and its ticks, and writes a line about them to the log every five seconds.
class RenderStats {
public:
    RenderStats(Brontal6AudioProcessor& owner, const shell::ShellEditor& content) : processor(owner), shell(content) {}

    void paintBegan() { paintStartMs = clock.nowMillis(); }
    void paintEnded(juce::Graphics&);

    /// The tick lasts as long as the result.
    [[nodiscard]] auto timeTick()
    {
        return juce::ScopeGuard{[this, startMs = clock.nowMillis()] {
            const double elapsedMs = clock.nowMillis() - startMs;
            period.tickMs += elapsedMs;
            load.addTick(elapsedMs);
        }};
    }

    /// Since the last call.
    edit::logic::MessageLoad takeMessageLoad() noexcept { return std::exchange(load, {}); }

    /// Every tick. An editor that is not painted falls silent.
    void reportRenderStats();

private:
    struct Period {
        double startMs = 0.0;
        double startAnimationSeconds = 0.0;
        int paints = 0;
        double paintMs = 0.0;
        double longestPaintMs = 0.0;
        double paintedPixels = 0.0;
        double tickMs = 0.0;
    };

    Period newPeriod() const { return {clock.nowMillis(), shell.viz.seconds()}; }

    Brontal6AudioProcessor& processor;
    const shell::ShellEditor& shell;
    const core::Clock& clock = processor.context().clock;

    Period period = newPeriod();
    std::optional<double> paintStartMs;
    float pixelScale = 1.0f;
    bool hadPaints = false;
    edit::logic::MessageLoad load;
};

} // namespace bt6::ui::editor
