#pragma once

#include "core/threads/Lifetime.h"
#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/capture/AudioFileAdding.h"
#include "ui/qubedit/capture/ListeningBox.h"
#include "ui/qubedit/capture/LiveCapture.h"
#include "ui/qubedit/flows/OverlayPrompts.h"

#include <functional>
#include <memory>

namespace bt6::ui::qubedit {

/// ADD FROM AUDIO: hits captured live from the lane while the track plays, or an audio file's hits, become new
/// samples on the first room channel, in the articulation that the filter shows. Message thread.
class AddFromAudio : private juce::Timer {
public:
    struct Hooks {
        std::function<void()> afterAdd;                      ///< filters aimed at the import, then the refresh
        std::function<void(const juce::String&)> beginGroup; ///< one undo step for what follows
        std::function<void()> endGroup;
    };

    static constexpr int captureTickMs = 200;

    AddFromAudio(logic::QubEditViewModel& view, juce::Component& host, const QubEditDeps& bundle,
                 OverlayPrompts& prompts, Hooks hooks);
    ~AddFromAudio() override;

    void showMenu(juce::Component& button);
    void startLiveCapture();
    void captureTick();
    void stopLiveCapture();
    void addFromFile();
    /// One file, split into hits or whole, as the menu and drops add it; the number of samples added.
    std::int32_t addAudioFile(const juce::String& path, bool split);
    /// Adds several files as one undo step "Add sample", then tells of those already in the set.
    std::int32_t addAudioFiles(const juce::StringArray& paths);
    void showDuplicateNotice();
    void placeBox();

    ListeningBox* listeningBox() const { return box.get(); }
    LiveCapture& capture() { return live; }

private:
    void timerCallback() override { captureTick(); }
    std::int32_t addHits(std::span<const float> mono, std::int32_t rate, std::span<const logic::FoundHit> hits,
                         std::int64_t from, std::int64_t to, std::int64_t& lastHitEnd);
    void endCaptureIfDone();

    logic::QubEditViewModel& view;
    juce::Component& host;
    const QubEditDeps& bundle;
    OverlayPrompts& prompts;
    Hooks hooks;
    AudioFileAdding files;
    std::unique_ptr<ListeningBox> box;
    LiveCapture live;
    core::Lifetime lifetime; ///< last: chooser answers die with this
};

} // namespace bt6::ui::qubedit
