#pragma once

#include "processor/Brontal6AudioProcessor.h"
#include "ui/edit/view/MessageLoad.h"
#include "ui/shell/ShellEditor.h"

namespace bt6::ui::editor {

/// Times the editor's painting and its ticks, and writes a line about them to the log every five seconds.
class RenderStats {
public:
    RenderStats(Brontal6AudioProcessor& owner, const shell::ShellEditor& content) : processor(owner), shell(content) {}

    /// The first stamp of a paint holds until `paintEnded`.
    void paintBegan()
    {
        if (!paintStartMs)
            paintStartMs = clock.nowMillis();
    }
    void paintEnded(juce::Graphics&);

    /// For the editor to keep behind the shell, over its whole area. JUCE skips the editor's own `paint` where the
    /// opaque shell hides it, which is everywhere when the shell is not scaled, but never skips this layer, so every
    /// paint of the editor is stamped before its children draw.
    juce::Component& paintStampLayer() noexcept { return stampLayer; }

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
    /// Draws nothing and takes no input.
    class StampLayer final : public juce::Component {
    public:
        explicit StampLayer(RenderStats& owner) : stats(owner)
        {
            setPaintingIsUnclipped(true);
            setInterceptsMouseClicks(false, false);
            setAccessible(false);
        }
        void paint(juce::Graphics&) override { stats.paintBegan(); }

    private:
        RenderStats& stats;
    };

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
    StampLayer stampLayer{*this};
};

} // namespace bt6::ui::editor
