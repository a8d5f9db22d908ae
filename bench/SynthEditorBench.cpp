/*
 * Times the synth editor at two depths: the render of one hit alone, and a whole step of a knob
 * drag in the open overlay. In a drag step the DECAY slider is set, the overlay's write callback
 * passes the record's fields to the parameters, and the stage is painted into an image. Argument 0
 * runs at 44.1 kHz, and argument 1 at 96 kHz with the long settings. The step is also timed by the
 * wall clock, as the mean paint and the longest step.
 */
#include "FigureTable.h"
#include "params/Catalogue.h"
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/Stage.h"
#include "ui/synthed/SynthEditOverlay.h"
#include "ui/synthed/logic/SynthOneHit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using bt6::state::LaneSynthState;

/// The editor's render of one hit, twice (full and half velocity), with its spectrum: at the defaults, and at the
/// longest hit there is (attack 30 ms, both decays 500 ms, 96 kHz).
void synthOneHit(benchmark::State& state)
{
    LaneSynthState record;
    double rate = 44100.0;
    if (state.range(0) != 0) {
        record.attackMs = 30.0f;
        record.decayMs = 500.0f;
        record.noiseDecayMs = 500.0f;
        rate = 96000.0;
    }
    bt6::ui::synthed::logic::SynthOneHit hit;
    for (auto _ : state)
        hit.update(record, 50.0, rate, 1);
}
BENCHMARK(synthOneHit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// One step of a knob drag in the open editor: the record written to the parameters, the hit rendered again, and the
/// whole editor painted. The argument is 1 for the longest hit at 96 kHz.
void synthEditorDragStep(benchmark::State& state)
{
    bt6::test::Stage stage(1480, 844);
    // Must outlive the overlay, which is handed a pointer to the parameters and a callback that
    // refers to them. Locals are destroyed in reverse order, so declaring it first ensures that.
    bt6::test::ParameterProcessor parameters;
    bt6::ui::synthed::SynthEditDeps deps;
    deps.lane = 1;
    deps.params = &parameters.apvts;
    deps.sampleRate = [slow = state.range(0) != 0] { return slow ? 96000.0 : 44100.0; };
    deps.writeSynth = [&](int lane, const LaneSynthState& synth) {
        // Each field's suffix and the lane together give the id of its parameter.
        LaneSynthState::forEachField(synth, [&](std::string_view suffix, auto value) {
            auto* parameter = parameters.apvts.getParameter(juce::String(bt6::params::laneParamId(lane, suffix)));
            // Parameters take values from 0 to 1, so the field's value is converted through the
            // parameter's own range. In a linear range of 0 to 500, 400 would become 0.8.
            parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(value)));
        });
    };
    bt6::ui::synthed::SynthEditOverlay overlay(deps);
    stage.show(overlay);
    // The title is compared whole, so N DECAY does not match, and the cast passes over other
    // components that carry the same title.
    auto* decay = dynamic_cast<juce::Slider*>(bt6::test::findVisible(overlay, [](juce::Component& c) {
        return c.getTitle() == "DECAY" && dynamic_cast<juce::Slider*>(&c) != nullptr;
    }));
    // Only attack and noise decay are set here, since the loop below moves DECAY itself through
    // the top of its range. The synchronous notification means the change has been handled before
    // the loop starts.
    if (state.range(0) != 0 && decay != nullptr) {
        for (const char* title : {"ATTACK", "N DECAY"})
            if (auto* knob = dynamic_cast<juce::Slider*>(bt6::test::findVisible(
                    overlay, [title](juce::Component& c) { return c.getTitle() == title; })))
                knob->setValue(knob->getMaximum(), juce::sendNotificationSync);
    }
    juce::Image screen(juce::Image::ARGB, stage.getWidth(), stage.getHeight(), true);
    double value = 400.0, paintMs = 0.0, longestStepMs = 0.0;
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        const auto stepStart = Clock::now();
        // The value climbs from 401 to 500, falls back to 400 and climbs again. It has to differ
        // from the last one in each pass, because a JUCE slider set to the value it already has
        // sends no notification, and nothing would be written or rendered.
        value = value >= 500.0 ? 400.0 : value + 1.0;
        if (decay != nullptr)
            decay->setValue(value, juce::sendNotificationSync);
        // The paint is timed inside the step, so the longest step covers both the slider change
        // and the paint.
        const auto paintStart = Clock::now();
        juce::Graphics g(screen);
        stage.paintEntireComponent(g, true);
        paintMs += msSince(paintStart);
        longestStepMs = std::max(longestStepMs, msSince(stepStart));
    }
    // The paint is a mean over all passes, while the step keeps its maximum: one step of 80 ms
    // among many of 20 ms would hardly move a mean, but a user would feel it.
    state.counters["paintMs"] = paintMs / static_cast<double>(state.iterations());
    state.counters["longestStepMs"] = longestStepMs;
}
BENCHMARK(synthEditorDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
using bt6::bench::cpuMs;
BT6_FIGURE({"Synth one-hit render, defaults", "synthOneHit/0", cpuMs, Aim::Below, 50.0, "ms", "both velocities and the spectrum"});
BT6_FIGURE({"Synth one-hit render, longest hit at 96 kHz", "synthOneHit/1", cpuMs, Aim::Below, 50.0, "ms", "both velocities and the spectrum"});
BT6_FIGURE({"Synth editor drag step, defaults", "synthEditorDragStep/0", cpuMs, Aim::Below, 50.0, "ms", "write, render and a full paint"});
BT6_FIGURE({"Synth editor drag step, longest hit at 96 kHz", "synthEditorDragStep/1", cpuMs, Aim::Below, 50.0, "ms", "write, render and a full paint"});
BT6_FIGURE({"Synth editor drag, longest step, defaults", "synthEditorDragStep/0", "longestStepMs", Aim::AtMost, 50.0,
            "ms", "by the wall clock"});
BT6_FIGURE({"Synth editor drag, longest step, longest hit at 96 kHz", "synthEditorDragStep/1", "longestStepMs",
            Aim::AtMost, 50.0, "ms", "by the wall clock"});
BT6_FIGURE({"Synth editor drag, a frame's paint, defaults", "synthEditorDragStep/0", "paintMs", Aim::Below, 16.0, "ms",
            "the whole editor, by the wall clock"});
BT6_FIGURE({"Synth editor drag, a frame's paint, longest hit at 96 kHz", "synthEditorDragStep/1", "paintMs", Aim::Below,
            16.0, "ms", "the whole editor, by the wall clock"});

} // namespace
