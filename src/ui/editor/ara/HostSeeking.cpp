/*
 * Lets clicks and loops in the edit and MIDI pages steer the host's transport while the bound ARA
 * document offers a playback controller. The tick looks for that controller and, when its presence
 * flips, fills or empties the views' callbacks. The callbacks turn sample positions into seconds
 * and send the host requests. The controller is looked up again on each call, so no pointer to it
 * is kept that a closed document could leave behind.
 */
#include "ui/editor/ara/HostSeeking.h"

#include "ara/instance/InstanceBinding.h"
#include "processor/ara/BoundInstance.h"
#include "ui/editor/EditorContext.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/MidiPage.h"

namespace bt6::ui::editor {
namespace {

// Stands in while the processor reports no rate above 0, so the divisions below cannot divide by
// zero.
constexpr double fallbackRate = 48000.0;

} // namespace

ara::HostPlayback* HostSeeking::playback() const
{
    const auto& context = editor.processor.context();
    if (!context.isAraBound())
        return nullptr;
    const auto* binding = documentBinding(context.extensions);
    auto* document = binding ? binding->document() : nullptr;
    return document ? document->host().playbackController() : nullptr;
}

double HostSeeking::sampleRate() const
{
    const double rate = editor.processor.getSampleRate();
    return rate > 0 ? rate : fallbackRate;
}

void HostSeeking::tick()
{
    const bool now = playback() != nullptr;
    // The exchange stores the new state and yields the old one, so the hooks are replaced once per
    // change and not on each tick.
    if (std::exchange(available, now) != now)
        installHooks(now);
}

void HostSeeking::installHooks(bool on)
{
    auto* edit = editor.shell.workspace.page<shell::EditPage>(shell::ViewId::Edit);
    auto* midi = editor.shell.workspace.page<shell::MidiPage>(shell::ViewId::Midi);
    const auto seekTo = on ? std::function<void(std::int64_t)>([this](std::int64_t at) { seek(at); })
                           : std::function<void(std::int64_t)>();
    if (edit)
        edit->editView.setSeekHandler(seekTo);
    if (midi) {
        midi->view().setOnSeek(seekTo);
        midi->view().setOnLoopChange(
            on ? std::function<void(std::int64_t, std::int64_t, bool)>(
                     [this](std::int64_t start, std::int64_t end, bool loop) { setRange(start, end, loop); })
               : std::function<void(std::int64_t, std::int64_t, bool)>());
    }
}

void HostSeeking::seek(std::int64_t position)
{
    auto* host = playback();
    if (!host)
        return;
    // Read before the stop request, because it also decides whether to start again after the move;
    // a stopped host stays stopped.
    const bool playing = editor.processor.context().engine.hostPlaying();
    if (playing)
        host->requestStopPlayback();
    host->requestSetPlaybackPosition(static_cast<double>(position) / sampleRate());
    if (playing)
        host->requestStartPlayback();
}

void HostSeeking::setRange(std::int64_t start, std::int64_t end, bool loop)
{
    auto* host = playback();
    if (!host)
        return;
    // An empty or reversed range switches the cycle off and leaves the host's range alone. The
    // second argument is a duration, not an end: at 48000 Hz, samples 48000 to 144000 become start
    // 1.0 and length 2.0.
    const bool cycle = loop && start < end;
    if (cycle)
        host->requestSetCycleRange(static_cast<double>(start) / sampleRate(),
                                   static_cast<double>(end - start) / sampleRate());
    host->requestEnableCycle(cycle);
}

} // namespace bt6::ui::editor
