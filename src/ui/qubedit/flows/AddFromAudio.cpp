/*
 * Offers two ways to bring audio into the set and runs both on the message thread. A live capture
 * ticks on the timer, and `LiveCapture` hands the hits it finds to `addHits`, while a listening
 * box shows progress until the capture is no longer active. Chosen or listed files go through
 * `AudioFileAdding` inside one history group. Both ways call `hooks.afterAdd` only when samples
 * were really added.
 */
#include "ui/qubedit/flows/AddFromAudio.h"

#include "core/Utf8.h"

namespace bt6::ui::qubedit {
namespace {

constexpr int liveItem = 1;
constexpr int fileItem = 2;

} // namespace

AddFromAudio::AddFromAudio(logic::QubEditViewModel& model, juce::Component& owner, const QubEditDeps& deps,
                           OverlayPrompts& asker, Hooks given)
    : view(model), host(owner), bundle(deps), prompts(asker), hooks(std::move(given)), files(model, deps)
{}

AddFromAudio::~AddFromAudio()
{
    // The timer stops first so that no tick runs during teardown; ending the lifetime then drops
    // answers from a menu or file chooser still open.
    stopTimer();
    lifetime.end();
}

void AddFromAudio::showMenu(juce::Component& button)
{
    juce::PopupMenu menu;
    // Each entry is greyed out when its service pointer is null; `startLiveCapture` and
    // `addFromFile` repeat the check because they can also be called directly.
    menu.addItem(liveItem, core::utf8("Extract samples live from the track\xE2\x80\xA6"), bundle.liveInput != nullptr);
    menu.addItem(fileItem, core::utf8("Add from audio file\xE2\x80\xA6"), bundle.audioFiles != nullptr);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&button), lifetime.guard([this](int choice) {
        if (choice == liveItem)
            startLiveCapture();
        else if (choice == fileItem)
            addFromFile();
    }));
}

void AddFromAudio::startLiveCapture()
{
    if (bundle.liveInput == nullptr)
        return;
    box = std::make_unique<ListeningBox>();
    box->onCancel = [this] { stopLiveCapture(); };
    host.addAndMakeVisible(*box);
    placeBox();
    host.repaint();
    // The lambdas copy the input pointer, so they hold no reference to this object; the input
    // itself must live as long as the capture uses it.
    live.start({.arm = [input = bundle.liveInput](bool on) { input->arm(on); },
                .drain = [input = bundle.liveInput](std::vector<float>& out) { input->drain(out); }},
               bundle.sampleRate);
    startTimer(captureTickMs);
}

void AddFromAudio::placeBox()
{
    if (box)
        box->setCentrePosition(host.getWidth() / 2, host.getHeight() / 2);
}

std::int32_t AddFromAudio::addHits(std::span<const float> mono, std::int32_t rate,
                                   std::span<const logic::FoundHit> hits, std::int64_t from, std::int64_t to,
                                   std::int64_t& lastHitEnd)
{
    // The filter's value is used only if it indexes an existing articulation. With three
    // articulations, 2 stays 2, while -1 or 5 falls back to 0. The layer is always 0, the first
    // room channel.
    const std::int32_t shown = view.model.viewFilter.articulation;
    const bool exists = shown >= 0 && static_cast<std::size_t>(shown) < view.model.articulations.size();
    const std::int32_t added = view.addFoundHits(mono, rate, hits, view.model.name, from, to, lastHitEnd,
                                                 {.layer = 0, .articulation = exists ? shown : 0});
    if (added > 0 && hooks.afterAdd)
        hooks.afterAdd();
    return added;
}

void AddFromAudio::captureTick()
{
    const std::int32_t added = live.tick(
        [this](std::span<const float> mono, std::int32_t rate, std::span<const logic::FoundHit> hits, std::int64_t from,
               std::int64_t to, std::int64_t& lastHitEnd) { return addHits(mono, rate, hits, from, to, lastHitEnd); });
    // The text changes once something has been added, in this tick or earlier; until then the box
    // keeps its initial message.
    if (box && (added > 0 || !view.addedOrder.empty()))
        box->setMessage(ListeningBox::progressText(view.addedOrder.size(), added));
    endCaptureIfDone();
}

void AddFromAudio::stopLiveCapture()
{
    live.stop();
    endCaptureIfDone();
}

void AddFromAudio::endCaptureIfDone()
{
    // Ticks and cancelling both end here, and `live.active()` alone decides. While it is true, the
    // timer and the box must stay, since the next tick needs them.
    if (live.active())
        return;
    stopTimer();
    if (box) {
        host.removeChildComponent(box.get());
        box.reset();
        host.repaint();
    }
}

void AddFromAudio::addFromFile()
{
    if (bundle.audioFiles == nullptr)
        return;
    bundle.audioFiles->choose(lifetime.guard([this](const juce::File& chosen) {
        // An empty path means that the chooser was dismissed without a file.
        if (chosen.getFullPathName().isEmpty())
            return;
        addAudioFiles(juce::StringArray(chosen.getFullPathName()));
    }));
}

std::int32_t AddFromAudio::addAudioFile(const juce::String& path, bool split)
{
    // Opens no history group, calls no hook and shows no notice; a caller adding a file directly
    // takes care of these, as `addAudioFiles` does.
    return files.addAudioFile(path.toStdString(), split);
}

std::int32_t AddFromAudio::addAudioFiles(const juce::StringArray& paths)
{
    // Clears the duplicates remembered from earlier adds, so that the notice at the end covers
    // this batch alone.
    files.forgetDuplicates();
    if (hooks.beginGroup)
        hooks.beginGroup(paths.size() > 1 ? "Add samples" : "Add sample");
    std::int32_t added = 0;
    for (const auto& path : paths)
        added += addAudioFile(path, true);
    // The group closes before `afterAdd` runs, which keeps the refresh out of the undo step.
    if (hooks.endGroup)
        hooks.endGroup();
    if (added > 0 && hooks.afterAdd)
        hooks.afterAdd();
    showDuplicateNotice();
    return added;
}

void AddFromAudio::showDuplicateNotice()
{
    // An empty title stands for no duplicates, and then nothing is asked.
    const UserMessage notice = files.takeDuplicateNotice();
    if (!notice.title.empty())
        prompts.ask(OverlayPrompts::Look::Plain, notice.title, notice.body, {"OK"}, {});
}

} // namespace bt6::ui::qubedit
