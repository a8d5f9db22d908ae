#pragma once

#include "core/threads/Lifetime.h"
#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/flows/OverlayPrompts.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/qubedit/sample/SampleEditor.h"

#include <functional>
#include <memory>

namespace bt6::ui::qubedit {

/// Lays the sample editor over the set editor for one sample and takes it away when it asks; while it is open the
/// shell's undo acts on its own history. Message thread.
class SampleEditing {
public:
    struct Hooks {
        std::function<void()> afterEdit;  ///< the set editor's refresh after an edit
        std::function<void()> afterClose; ///< the set editor's view refresh, with the focus back
        std::function<juce::UndoManager&()> ownHistory;
    };

    SampleEditing(logic::QubEditViewModel& view, juce::Component& host, const QubEditDeps& bundle,
                  OverlayPrompts& prompts, Hooks hooks);
    ~SampleEditing();

    /// Nothing while an editor is open or when the uid names no live sample.
    void openSampleEditor(std::uint64_t uid);
    void placeEditor();
    bool isOpen() const { return editor != nullptr; }
    SampleEditor* openEditor() const { return editor.get(); }

private:
    bool apply(std::uint64_t uid, std::vector<float> audio, int channels, int rate, std::int64_t start,
               std::int64_t end, std::string& reason);
    void closeEditor();

    logic::QubEditViewModel& view;
    juce::Component& host;
    const QubEditDeps& bundle;
    OverlayPrompts& prompts;
    Hooks hooks;
    std::unique_ptr<SampleEditor> editor;
    core::Lifetime lifetime; ///< last: a close posted by the editor dies with this
};

} // namespace bt6::ui::qubedit
