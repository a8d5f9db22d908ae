/*
 * Runs one sample's editing session on top of the set editor. Opening copies the sample's audio,
 * labels and trim into a bundle of callbacks for the editor, so the editor reaches the model only
 * through them. An edit comes back through `apply`, which writes to the view model and lets the
 * set editor refresh. Whether an editor exists is the session's whole state, and the shell's undo
 * target is switched on opening and switched back on closing.
 */
#include "ui/qubedit/flows/SampleEditing.h"

#include "core/text/MessageText.h"
#include "sources/preview/PreviewService.h"
#include "ui/widgets/theme/Theme.h"

#include <algorithm>
#include <cstdint>

namespace bt6::ui::qubedit {
namespace {

constexpr int unreadableAudio = 421;

} // namespace

SampleEditing::SampleEditing(logic::QubEditViewModel& model, juce::Component& owner, const QubEditDeps& deps,
                             OverlayPrompts& asker, Hooks given)
    : view(model), host(owner), bundle(deps), prompts(asker), hooks(std::move(given))
{}

SampleEditing::~SampleEditing()
{
    // Ended first, so that a close still waiting in the message queue cannot run into a
    // half-destroyed object.
    lifetime.end();
    // The shell still points at the open editor's history, which dies with the `editor` member, so
    // it is handed back here.
    if (editor && bundle.host != nullptr && hooks.ownHistory)
        bundle.host->routeUndo(&hooks.ownHistory());
}

void SampleEditing::openSampleEditor(std::uint64_t uid)
{
    const logic::Sample* sample = view.model.findSample(uid);
    if (editor || sample == nullptr || !view.model.isLive(uid))
        return;
    auto audio = view.sampleAudio(uid);
    if (!audio) {
        prompts.ask(OverlayPrompts::Look::Warning, "Cannot edit this sample",
                    withErrorNumber("This sample's audio could not be read.", unreadableAudio), {"OK"}, {});
        return;
    }
    SampleEditorDeps deps;
    deps.name = view.model.sampleLabel(*sample, 0);
    // A negative index means that the sample has no band, and the band name then stays empty.
    if (const std::int32_t band = view.model.bandIndexOf(sample->bandId); band >= 0)
        deps.bandName = view.model.bands[static_cast<std::size_t>(band)].name;
    deps.accentColour = Theme::instance().laneColour(bundle.lane).getARGB();
    deps.audio = std::move(audio->samples);
    deps.numChannels = audio->channels;
    deps.sampleRate = audio->sampleRate;
    deps.bitsPerSample = static_cast<std::int32_t>(sample->bits);
    deps.trimStart = static_cast<std::int64_t>(sample->playStart);
    deps.trimEnd = static_cast<std::int64_t>(sample->playEnd);
    deps.playerRate = bundle.sampleRate;
    if (lib::PreviewService* preview = bundle.preview) {
        deps.play = [preview](std::span<const float> samples, int channels, int rate) {
            preview->playBuffer(samples, channels, rate);
        };
        deps.stop = [preview] { preview->stop(); };
    }
    if (bundle.setPreview != nullptr)
        deps.playhead = [preview = bundle.setPreview] {
            const auto now = preview->playhead();
            // Positions are clamped, not wrapped: -1 becomes 0, and 5000000000 becomes 4294967295.
            const auto frames = [](std::int64_t value) {
                return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
            };
            return SampleEditorDeps::Playhead{now.playing, frames(now.frame), frames(now.length)};
        };
    deps.apply = [this, uid](std::vector<float> edited, int channels, int rate, std::int64_t start, std::int64_t end,
                             std::string& reason) {
        return apply(uid, std::move(edited), channels, rate, start, end, reason);
    };
    // The close is posted because the editor calls this from its own code: closing at once would
    // destroy the editor, and this callback with it, while both still run.
    deps.close = [this] { lifetime.post([this] { closeEditor(); }); };
    editor = std::make_unique<SampleEditor>(std::move(deps));
    host.addAndMakeVisible(*editor);
    placeEditor();
    editor->toFront(true);
    if (bundle.host != nullptr)
        bundle.host->routeUndo(&editor->undoHistory());
}

bool SampleEditing::apply(std::uint64_t uid, std::vector<float> audio, int channels, int rate, std::int64_t start,
                          std::int64_t end, std::string& reason)
{
    // Undo or another edit may have removed the sample since the editor opened, so the uid is
    // checked again on each apply.
    if (!view.model.isLive(uid)) {
        reason = "The sample is no longer in the set.";
        return false;
    }
    bool applied = false;
    // Empty audio means that only the trim moved: the stored audio stays and just the play bounds
    // are set, with a start of -5 taken as 0.
    if (audio.empty()) {
        applied = view.model.setPlayBounds(uid, static_cast<std::uint64_t>(std::max<std::int64_t>(start, 0)),
                                           static_cast<std::uint64_t>(std::max<std::int64_t>(end, 0)));
    } else {
        applied = view.replaceSampleAudio(uid, std::move(audio), channels, rate, start, end);
        if (!applied)
            reason = "Its new audio could not be kept in the set.";
    }
    // The refresh runs after a refused change too.
    view.model.refreshIndex();
    if (hooks.afterEdit)
        hooks.afterEdit();
    return applied;
}

void SampleEditing::placeEditor()
{
    if (editor)
        editor->setBounds(host.getLocalBounds());
}

void SampleEditing::closeEditor()
{
    if (!editor)
        return;
    // The undo target moves before the editor is destroyed, or the shell would keep a reference to
    // a dead history.
    if (bundle.host != nullptr && hooks.ownHistory)
        bundle.host->routeUndo(&hooks.ownHistory());
    host.removeChildComponent(editor.get());
    editor.reset();
    // Called last, so `isOpen()` is already false for the hook.
    if (hooks.afterClose)
        hooks.afterClose();
}

} // namespace bt6::ui::qubedit
